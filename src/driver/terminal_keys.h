// Turns what a terminal sends for key presses into BIOS key words and shift flags: plain
// characters and control codes, xterm and VT sequences for function, cursor and keypad keys
// with their Shift, Ctrl and Alt forms, xterm's modifyOtherKeys and the kitty keyboard
// protocol (which tell Shift-Space and Shift-Ctrl-letter apart). Where the terminal cannot
// tell them apart, Ctrl-] stands for Shift-Space (the Hangul key).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

private:
    // Decodes one complete sequence at the start of pending_; returns bytes used, 0 if more
    // bytes are needed.
    size_t decode(bool final_flush);
    void add(uint16_t word, uint8_t flags);
    void add_char(char c, uint8_t extra_flags);
    void add_csi(const std::string& params, char final);
    void add_ss3(char final);
    void add_code_point(uint32_t code, uint8_t mods);

    std::string pending_;
    std::vector<TerminalKey> keys_;
    bool kitty_keyboard_ = false, device_attributes_ = false, sixel_ = false, kitty_graphics_ = false;
};
