// The manager's command loop: runs until the user has confirmed leaving.
#pragma once

#include <cstdint>

#include "screen/johab.h"

// current_file_name: the file name of the last selected slot that was not empty, kept by this
// loop; it lives with the file selector, which starts its highlight after that file.
#include "files/current_file.h"

void run_command_loop();

// The loop's fixed texts, in Johab, with the UTF-8 they are written from (checked in tests).
using CommandLoopText = FixedTextRef;
extern const CommandLoopText COMMAND_LOOP_TEXTS[];
extern const uint16_t COMMAND_LOOP_TEXT_COUNT;

// The name and extension of the file a path names, without drive and directory, in out (13
// bytes); 0 when they do not fit 12 characters or the path names no file.
uint16_t font_file_name_of(const char* path, char* out);
// Draws a display name on row r of the current area and copies those 12 cells into the picture
// of slot index.
void make_picture(uint16_t index, uint16_t row, const char* display_name);
