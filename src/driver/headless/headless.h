// The headless back end: no display. Keys come from a key script (VEK_KEYS names a file
// holding one, or holds the script itself), tones are written to stderr when VEK_TONES is
// 1, and the screen can be written as PNG (snap: tokens, and VEK_SCREEN when the script
// ends). When the script is used up and the program waits for another key, the screen is
// written to VEK_SCREEN, "key script ended" goes to stderr and the process ends with status 3,
// so that a script can never hang. A picture that cannot be written (a full disk, a FIFO under
// its name, ...) ends the process with status 4 after a line on stderr that says why.
#pragma once

#include <functional>
#include <string>

// Tests run dialogs in-process: they give the script as text and say what the end of the
// script does (by default: the exit described above). The text replaces VEK_KEYS; given while
// the back end is open it replaces the rest of the running script. False on a bad token.
bool headless_set_script(const std::string& text, std::string* error = nullptr);
void headless_set_script_end(std::function<void()> on_end);
// Undo both.
void headless_reset();
// Tones played so far as "FREQ/MS" words, for tests.
const std::string& headless_tone_log();
