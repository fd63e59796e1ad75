// Drives the Hangul automata the way the line editor does, on the headless driver's key
// script, and records what reached the line and what is still being composed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Typed {
    std::vector<std::string> line;  // the line's characters as Johab bytes, in order
    std::string composing;          // Johab bytes of the syllable being composed, empty when none
    std::vector<uint16_t> states;   // input_state after every step
    std::vector<uint16_t> keys;     // key_code of every key handed to the editor
    uint16_t last_code = 0;         // syllable_code after the last step that built one

    std::string line_johab() const;
    std::string line_utf8() const;  // every character through iconv, see johab_display
    std::string composing_utf8() const { return johab_display(composing); }
    uint16_t last_state() const { return states.empty() ? 0xFFFF : states.back(); }

    // iconv's UTF-8 for a Johab character; a code iconv has no character for (a lone final
    // that also has an initial form, a vowel and final without initial) reads "<xxxx>".
    static std::string johab_display(const std::string& johab);
};

// Types script with keyboard_layout set to layout, starting in Hangul mode, on a fresh machine.
// The key words in pushed are read before the script's keys, with the BIOS flags pushed_flags.
Typed type_hangul(uint16_t layout, const std::string& script,
                  const std::vector<uint16_t>& pushed = {}, uint8_t pushed_flags = 0);
// The same, with setup run on the fresh machine just before the first step.
Typed type_hangul_after(const std::function<void()>& setup, uint16_t layout, const std::string& script);
