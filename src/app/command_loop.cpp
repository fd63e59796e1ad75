#include "app/command_loop.h"

#include "keyboard/keys.h"

// A stand-in until the real loop lands: waits for Alt-X.
void run_command_loop() {
    do {
        get_key();
    } while (key_code != KEY_ALT_X);
}
