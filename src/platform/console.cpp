#include "platform/console.h"

#include <cstdio>
#include <unistd.h>

#include "platform/settings.h"

void console_clear() {
    if (isatty(STDOUT_FILENO)) std::fputs("\x1b[H\x1b[2J", stdout);
    std::fflush(stdout);
    // A setting's message said before would be gone from the screen.
    repeat_setting_notes();
}

void console_write_line(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
