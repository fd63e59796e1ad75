#include "fidelity.h"

#include <climits>
#include <stdexcept>
#include <unistd.h>

#include "driver/glyph_layout.h"
#include "driver/glyphs.h"
#include "fonts/korean_font.h"
#include "pieces.h"
#include "platform/dos_paths.h"
#include "platform/far_memory.h"
#include "screen/video_driver.h"

Fidelity measure_fidelity(const std::string& dir, const std::string& name, const KoreanSource& source) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd) || chdir(dir.c_str()) != 0) throw std::runtime_error("cannot enter " + dir);
    // The substitute PC mounts drive C: on the directory the fonts are in.
    far_memory_reset();
    dos_paths_reset();
    video_driver.hangul_glyph_table = far_alloc(HANGUL_GLYPH_TABLE_SIZE);
    uint16_t loaded = load_korean_font(name.c_str());
    if (chdir(cwd) != 0) throw std::runtime_error("cannot return to " + std::string(cwd));
    dos_paths_reset();
    if (loaded != 1) throw std::runtime_error("the loader refuses " + name);

    FontBuffers fonts{video_driver.hangul_glyph_table, {}, {}};
    Fidelity f;
    long total = 0;
    for (int i = 1; i < 20; ++i)
        for (int v = 1; v < 22; ++v)
            for (int fin = 0; fin < 28; ++fin) {
                if (!source.present[size_t(syllable_number(i, v, fin))]) continue;
                uint16_t johab = johab_of_jamo(i, v, fin);
                Glyph16 drawn;
                two_byte_glyph(fonts, uint16_t(johab >> 8 | (johab & 0xFF) << 8), drawn.data());
                int d = differing_pixels(drawn, source.syllable[size_t(syllable_number(i, v, fin))]);
                total += d;
                f.identical += d == 0;
                f.identical_without_final += d == 0 && fin == 0;
                f.without_final += fin == 0;
                f.measured++;
                if (d > f.worst) f.worst = d;
            }
    f.mean = f.measured ? double(total) / f.measured : 0;
    video_driver = VideoDriver{};
    return f;
}
