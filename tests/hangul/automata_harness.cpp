/*
 * Plays the line editor's part around hangul_input_step. Both entry points pass a setup function
 * to run, which resets the machine, steps until the key script throws KeyScriptEnded, and sorts
 * each result by input_state into the line or the composing syllable. Globals such as key_code and
 * hangul_mode keep their final values after the return, so tests can inspect them until the next
 * run resets the machine.
 */
#include "automata_harness.h"

#include <cstdio>
#include <stdexcept>

#include "hangul/hangul_input.h"
#include "keyboard/input_mode.h"
#include "keyboard/keys.h"
#include "platform/bios.h"
#include "support/iconv_johab.h"
#include "support/machine.h"

// One code that iconv rejects turns the whole string into hex, bytes 84 43 giving "<8443>".
std::string Typed::johab_display(const std::string& johab) {
    if (johab.empty()) return "";
    try {
        return johab_to_utf8(johab);
    } catch (const std::runtime_error&) {
        std::string out;
        char hex[8];
        for (size_t i = 0; i + 1 < johab.size(); i += 2) {
            std::snprintf(hex, sizeof hex, "<%02x%02x>", uint8_t(johab[i]), uint8_t(johab[i + 1]));
            out += hex;
        }
        return out;
    }
}

std::string Typed::line_johab() const {
    std::string out;
    for (const std::string& c : line) out += c;
    return out;
}

// Converted one character at a time, so an unknown code doesn't turn its neighbours into hex.
std::string Typed::line_utf8() const {
    std::string out;
    for (const std::string& c : line) out += johab_display(c);
    return out;
}

namespace {

// The low byte goes first: 0x65D0 becomes D0 65, the Johab byte order.
std::string code_bytes(uint16_t code) { return std::string{char(code & 0xFF), char(code >> 8)}; }

// What the editor does with a key that is not part of a syllable: Backspace deletes the
// character before the cursor, Shift-Space toggles the input mode, a printable key is typed.
void handle_key(Typed& t) {
    t.keys.push_back(key_code);
    if (key_char == ' ' && shift_pressed() == 1) {
        hangul_mode = hangul_mode == 1 ? 0 : 1;
    } else if (key_code == KEY_BACKSPACE) {
        // An entry holds a whole character, so a two-byte syllable goes in one step.
        if (!t.line.empty()) t.line.pop_back();
    } else if (key_code >= 32 && key_code < 127) {
        t.line.push_back(std::string(1, char(key_code)));
    }
}

}  // namespace

namespace {

Typed run(const std::function<void()>& setup, uint16_t layout, const std::string& script) {
    TempDir dir;
    reset_machine();
    start_test_screen();
    type_keys(script);
    setup();
    // Set after setup, so setup can't change the layout, mode or starting state.
    keyboard_layout = layout;
    hangul_mode = 1;
    input_state = COMPOSE_IDLE;
    Typed t;
    try {
        for (;;) {
            hangul_input_step();
            t.states.push_back(input_state);
            if (input_state != COMPOSE_CANCELLED) t.last_code = syllable_code;
            switch (input_state) {
                case COMPOSE_BEGIN:
                // Replaced, not appended: the code covers the whole syllable so far.
                case COMPOSE_CONTINUE: t.composing = code_bytes(syllable_code); break;
                // The carried jamo appears in composing only after the next step, which reports
                // COMPOSE_BEGIN.
                case COMMIT_AND_CARRY:
                    t.line.push_back(code_bytes(syllable_code));
                    t.composing.clear();
                    break;
                // The syllable goes in before the key, so "r k 1" gives 가 and then 1.
                case COMMIT_AND_KEY:
                    t.line.push_back(code_bytes(syllable_code));
                    t.composing.clear();
                    handle_key(t);
                    break;
                case PLAIN_KEY: handle_key(t); break;
                case COMPOSE_CANCELLED: t.composing.clear(); break;
                default: throw std::logic_error("unknown input_state");
            }
        }
    } catch (const KeyScriptEnded&) {
    }
    return t;
}

}  // namespace

Typed type_hangul(uint16_t layout, const std::string& script, const std::vector<uint16_t>& pushed,
                  uint8_t pushed_flags) {
    return run(
        [&] {
            // With no pushed words, pushed_flags is ignored.
            if (!pushed.empty()) bios_set_shift_flags(pushed_flags);
            for (uint16_t word : pushed) bios_key_push(word);
        },
        layout, script);
}

Typed type_hangul_after(const std::function<void()>& setup, uint16_t layout, const std::string& script) {
    return run(setup, layout, script);
}
