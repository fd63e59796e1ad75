// How the driver ends the process when it cannot go on. Every way has its status and its line
// on stderr in one table (driver_exit.cpp); the README's "Exit status" lists them beside the
// program's own (0 after a start-up failure, 10 after the user leaves).
#pragma once

#include <cstdint>
#include <string>

enum class DriverExit : uint8_t {
    bad_key_script,    // 2: a token of the headless key script is malformed (detail: which, where)
    key_script_ended,  // 3: the program waits for a key after the key script's last
    picture_not_written,  // 4: a picture the headless run asked for (snap:, VEK_SCREEN) could
                          //    not be written (detail: the file and why)
    no_window,         // 1: the display answered, but no window opens (detail: SDL's reason)
    display_closed,    // 10, at once: the display server closed the connection
    window_lost,       // 10, at once: another client destroyed the window and no new one opens
                       //     (detail: SDL's reason)
    terminal_gone,     // SIGHUP, at once: the terminal's input ended, so the process ends as a
                       //     hang-up ends it (status 129 should the signal not end it)
};

// Writes the line of why (detail put in its place) to stderr and ends the process. The ways
// with a status of their own leave through exit(), which closes the open back end; those "at
// once" end the process where nothing more may run (inside Xlib's handler of a lost
// connection, with no window or no terminal left to close).
[[noreturn]] void driver_exit(DriverExit why, const std::string& detail = {});
