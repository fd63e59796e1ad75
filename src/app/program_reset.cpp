#include "app/program_reset.h"

#include "app/font_library.h"
#include "app/main_screen.h"
#include "files/current_file.h"
#include "files/dir_listing.h"
#include "files/extensions.h"
#include "files/file_dialog.h"
#include "hangul/hangul_input.h"
#include "hangul/line_model.h"
#include "keyboard/input_mode.h"
#include "keyboard/keys.h"
#include "keyboard/macros.h"
#include "screen/attr_stack.h"
#include "screen/video_driver.h"
#include "screen/windows.h"
#include "symbols/symbol_picker.h"

namespace {

// A state struct's power-on values are its member initialisers.
template <class State>
void power_on(State& state) {
    state = State{};
}

}  // namespace

// Every module that keeps state is listed here, layer by layer from the bottom; src/fonts keeps
// none (its loaders write into the driver's buffers).
void program_reset() {
    power_on(keys_state);
    power_on(input_mode_state);
    power_on(macros_state);

    power_on(video_driver_state);
    power_on(windows_state);
    power_on(attr_stack_state);

    power_on(symbol_picker_state);

    power_on(syllable_state);
    power_on(two_set_automaton);
    power_on(three_set_automaton);
    power_on(line_model_state);

    power_on(current_file_state);
    power_on(dir_listing_state);
    power_on(extensions_state);
    power_on(file_dialog_state);

    power_on(main_screen_state);
    power_on(font_library_state);
}
