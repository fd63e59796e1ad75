// The text screen before the driver takes the display and after it gives it back.
#pragma once

// Clears the screen and homes the cursor (an ANSI sequence when stdout is a terminal).
void console_clear();
// Writes the text and a line end.
void console_write_line(const char* text);
