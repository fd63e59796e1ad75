// Turns what a terminal sends for key presses into BIOS key words and shift flags: plain
// characters and control codes, xterm and VT sequences for function, cursor and keypad keys
// with their Shift, Ctrl and Alt forms, xterm's modifyOtherKeys and the kitty keyboard
// protocol (which tell Shift-Space and Shift-Ctrl-letter apart, and the keypad from the main
// row). Ctrl-] stands for Shift-Space (the Hangul key) everywhere, for the terminals that cannot
// send Shift-Space. Replies to the back end's queries are taken out of the stream and kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bios.h"

struct TerminalKey {
    uint16_t word;  // BIOS key word
    uint8_t flags;  // BIOS flags byte while it is read
};

class TerminalKeyDecoder {
public:
    // Takes bytes as they arrive; complete keys come out of take_keys().
    void feed(const char* bytes, size_t n);
    // A lone ESC is only known to be the Esc key when nothing follows it in time.
    void flush_pending_escape();
    bool has_pending() const { return !pending_.empty(); }
    std::vector<TerminalKey> take_keys();

    // Replies to our queries seen in the input.
    bool saw_kitty_keyboard_reply() const { return kitty_keyboard_; }
    bool saw_device_attributes() const { return device_attributes_; }
    bool saw_sixel() const { return sixel_; }
    bool saw_kitty_graphics_ok() const { return kitty_graphics_; }
    // The last cursor position report (1-based; 0, 0 before any). A report of row 1 cannot be
    // told from Shift-F3 and friends, so the back end asks with the cursor on another row.
    int cursor_row() const { return cursor_row_; }
    int cursor_col() const { return cursor_col_; }
    // The column of the last report for rows 2 to 4 (the probes' rows), 0 when none.
    int cursor_col_on_row(int row) const { return row >= 2 && row <= 4 ? probe_cols_[size_t(row - 2)] : 0; }
    // The text area in pixels (CSI 14 t) and the cell size (CSI 16 t) as reported; 0 when not.
    int area_width() const { return area_width_; }
    int area_height() const { return area_height_; }
    int cell_width() const { return cell_width_; }
    int cell_height() const { return cell_height_; }
    // A private mode's state as DECRQM reported it (0 unknown to the terminal, 1 set, 2 reset,
    // 3 always set, 4 always reset), or -1 when no reply came.
    int mode_state(int mode) const;
    // The terminal's name and version as it gave them (XTVERSION), "" when it did not.
    const std::string& terminal_name() const { return terminal_name_; }
    // Counts the replies seen, so that a caller notices news.
    uint64_t replies() const { return replies_; }

private:
    // Decodes one complete sequence at the start of pending_; returns bytes used, 0 if more
    // bytes are needed.
    size_t decode(bool final_flush);
    void add(uint16_t word, uint8_t flags);
    void add_char(char c, uint8_t extra_flags);
    void add_csi(const std::string& params, char final);
    bool add_reply(const std::string& params, char final);
    void add_ss3(char final);
    void add_code_point(uint32_t code, uint8_t mods);
    // Shift, Ctrl and Alt of xterm's and kitty's modifier parameter; kitty's lock bits too.
    uint8_t modifiers(int parameter, bool kitty);

    std::string pending_;
    std::vector<TerminalKey> keys_;
    // Caps Lock and Num Lock as the kitty protocol last reported them; Num Lock on until then,
    // as a PC starts.
    uint8_t locks_ = SHIFT_FLAG_NUM_LOCK;
    bool kitty_keys_seen_ = false;
    bool kitty_keyboard_ = false, device_attributes_ = false, sixel_ = false, kitty_graphics_ = false;
    int cursor_row_ = 0, cursor_col_ = 0;
    int probe_cols_[3] = {0, 0, 0};
    int area_width_ = 0, area_height_ = 0, cell_width_ = 0, cell_height_ = 0;
    std::vector<std::pair<int, int>> modes_;
    std::string terminal_name_;
    uint64_t replies_ = 0;
};
