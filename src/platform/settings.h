// Settings read from the environment (VEK_*). A value that cannot be read whole is named in one
// line on stderr, with what it may be, and ignored: the default stands, as when it is not set.
// (VEK_CONV_MEMORY and VEK_DRIVES, read by far_memory and dos_paths, say so the same way.)
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

struct SettingChoice {
    const char* text;
    int value;
};

// The value of the choice the setting names exactly; fallback when it is unset or empty, or
// names none of them (then with the line "PROGRAM: NAME='...' is not A, B or C; ignored,
// DEFAULT_MEANS").
int setting_choice(const char* program, const char* name, std::initializer_list<SettingChoice> choices, int fallback,
                   const char* default_means);

// A setting that switches something on: "1" is on; unset, empty and "0" are off; anything else
// is off, with the line "PROGRAM: NAME='...' is not 0 or 1; ignored, DEFAULT_MEANS".
bool setting_on(const char* program, const char* name, const char* default_means);

// Says a line about a setting on stderr (the line end is added). The program clears the text
// screen when it starts and again when it leaves; a terminal then shows the lines said so far
// once more, so that they can still be read afterwards.
void say_about_setting(const std::string& line);
// After the text screen has been cleared: the lines said so far, again, when both the screen
// and stderr are a terminal (a log file has them already).
void repeat_setting_notes();

// The choices as a message lists them: "text, sixel or kitty".
std::string setting_choices_text(std::initializer_list<SettingChoice> choices);
