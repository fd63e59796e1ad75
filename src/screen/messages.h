// Message boxes, the bottom-line prompt and the yes/no question.
#pragma once

#include <cstdint>

#include "screen/johab.h"

// The prompt of wait_any_key and the button line of ask_yes_no (the two-byte 예, six spaces,
// the three two-byte characters 아니요).
inline constexpr auto ANY_KEY_PROMPT = to_johab("아무 글쇠나 눌러 주세요.");
inline constexpr auto YES_NO_BUTTONS = to_johab("예      아니요");

// Opens the message box and returns at once (the caller closes it with close_window).
uint16_t open_message_window(const char* text);
// Message box, waits for a key on the bottom-line prompt, closes.
uint16_t show_message(const char* text);
// show_message of the runtime's text for the last system error (dos_errno).
void show_error();
// Shows text on the bottom row, waits for a key; returns classify_command_key of it.
uint16_t prompt_bottom_line(const char* text);
// Mode 0: through prompt_bottom_line; otherwise get_key and classify_command_key. Returns key_code.
uint16_t wait_any_key(uint16_t mode);
// Returns 1 when answered (*answer 1 yes, 0 no), 0 when cancelled by Esc or a command key.
uint16_t ask_yes_no(const char* question, uint16_t* answer);
