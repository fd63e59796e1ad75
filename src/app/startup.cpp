/*
 * Brings the program up, runs the command loop and puts the screen back. The video driver is
 * loaded first, since the font loaders write into its buffers. Each required load that fails ends
 * the run with a console message before the driver's screen is initialised. A failed start returns
 * 0 and a normal exit 10.
 */
#include "app/startup.h"

#include "app/command_loop.h"
#include "app/font_library.h"
#include "app/main_screen.h"
#include "app/program_reset.h"
#include "fonts/english_fonts.h"
#include "fonts/korean_font.h"
#include "platform/console.h"
#include "screen/driver_calls.h"
#include "screen/video_driver.h"
#include "screen/windows.h"

namespace {

constexpr int EXIT_STARTUP_FAILED = 0;
constexpr int EXIT_NORMAL = 10;

// The banner carries its own line end; the line output adds a second.
void print_banner() { console_write_line("VEK Doza Rivuruder Version 1.2\n"); }

int fail(const char* message) {
    console_write_line(message);
    return EXIT_STARTUP_FAILED;
}

}  // namespace

uint16_t allocate_window_area() {
    window_save_area = far_alloc(WINDOW_SAVE_AREA_SIZE);
    return window_save_area.is_null() ? 0 : 1;
}

void idle_hook() {}

int vekfont_main() {
    program_reset();
    console_clear();
    print_banner();
    if (load_video_driver("vekvideo.drv") != 1) {
        console_write_line("\nError in Loading 'VEKVIDEO.DRV'.");
        return fail("Please, run 'DIVOVEVO' for Making Video Driver.");
    }
    // Matches the last row draw_list fills; it has to follow program_reset, which sets both
    // bottoms to 0.
    list_areas[0].bottom = uint16_t(last_row - 2);
    list_areas[1].bottom = uint16_t(last_row - 2);
    if (allocate_window_area() != 1) return fail("Not Enough Memeory.");
    if (load_line_glyphs("vek.lin") != 1) return fail("Error In Reading 'VEK.LIN'.");
    if (load_symbol_font("vek.grf") != 1) return fail("Error In Reading 'VEK.GRF'.");
    if (load_english_font("vek.eng") != 1) return fail("Error In Reading 'VEK.ENG'.");
    if (load_korean_font("vek.kor") != 1) return fail("Error In Reading 'VEK.KOR'.");
    // The result is always 1, so a missing or damaged library does not stop the start.
    load_font_library();

    drv_init_screen();
    drv_clear_screen();
    draw_main_screen();
    run_command_loop();

    // Leaving does not save the lists; only F2 in the command loop does.
    drv_restore_screen();
    console_clear();
    print_banner();
    return EXIT_NORMAL;
}
