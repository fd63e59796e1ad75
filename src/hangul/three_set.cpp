// The three-set automaton: initials, vowels and finals each have keys of their own, so a final
// never moves to the next syllable. Its keys come through get_key like every other key, so a
// macro records and replays them; the key word's scan code tells the numeric keypad's digits
// from the main row's, and a replayed key word keeps its scan code.
#include <cstddef>

#include "hangul/automata.h"
#include "hangul/jamo_tables.h"
#include "hangul/syllable.h"
#include "keyboard/keys.h"
#include "platform/pc_keys.h"

constinit AutomatonState three_set_automaton;

uint16_t combine_finals_three_set(uint16_t first, uint16_t second) {
    return second == FILL_FINAL ? first : pair_result(three_set_final_pairs, first, second);
}

namespace {

// A digit or '/' whose scan code is not that of the main-row key came from the numeric keypad.
bool keypad_key(uint16_t word) {
    uint8_t character = uint8_t(word & 0xFF), scan = uint8_t(word >> 8);
    if (character >= '1' && character <= '9') return scan != PC_SCAN_1 + (character - '1');
    if (character == '0') return scan != PC_SCAN_0;
    if (character == '/') return scan != PC_SCAN_SLASH;
    return false;
}

// Classifies the current key; for a jamo returns its kind with the code in *jamo, otherwise
// KIND_NONE. A key of kind 6 becomes the character it stands for.
uint8_t classify(bool from_keypad, uint16_t shift, uint16_t* jamo) {
    uint16_t code = key_code;
    if (code >= 'a' && code <= 'z') code = uint16_t(code - 32);
    if (code < 33 || code > 90 || from_keypad) return KIND_NONE;
    std::size_t index = std::size_t(code - 32);
    if (three_set_kind_plain[index] == KIND_NONE) return KIND_NONE;
    uint8_t kind = (shift == 1 ? three_set_kind_shifted : three_set_kind_plain)[index];
    uint8_t value = (shift == 1 ? three_set_shifted : three_set_plain)[index];
    if (kind == KIND_CHAR) {
        // Rewrites the current key for the line editor, which inserts the character it stands for.
        key_char = key_code = value;
        return KIND_NONE;
    }
    *jamo = value;
    return kind;
}

void carry(SyllableRegisters& r, uint8_t kind, uint16_t j) {
    switch (kind) {
        case KIND_INITIAL:
            r.carry_initial = j;
            three_set_state = SYL_INITIAL;
            break;
        case KIND_VOWEL:
            r.carry_vowel = j;
            three_set_state = SYL_VOWEL;
            break;
        case KIND_VOWEL_OPEN:
            r.carry_vowel = j;
            three_set_state = SYL_VOWEL_OPEN;
            break;
        default:
            r.carry_final = j;
            three_set_state = SYL_FINAL;
            break;
    }
    input_state = COMMIT_AND_CARRY;
}

void take_vowel(SyllableRegisters& r, uint8_t kind, uint16_t j) {
    r.syl_vowel = j;
    three_set_state = kind == KIND_VOWEL_OPEN ? SYL_VOWEL_OPEN : SYL_VOWEL;
}

void take_final(SyllableRegisters& r, uint16_t j) {
    r.syl_final = j;
    three_set_state = SYL_FINAL;
}

void backspace(SyllableRegisters& r) {
    if (backspace_jamo(three_set_automaton)) return;
    // SYL_FINAL: a final may follow a vowel, an initial alone, or nothing.
    r.syl_final = FILL_FINAL;
    if (r.syl_vowel == FILL_MEDIAL)
        three_set_state = r.syl_initial == FILL_INITIAL ? SYL_EMPTY : SYL_INITIAL_FIXED;
    else
        three_set_state = SYL_VOWEL;
}

void jamo(SyllableRegisters& r, uint8_t kind, uint16_t j) {
    switch (three_set_state) {
        case SYL_EMPTY:
            if (kind == KIND_INITIAL) {
                r.syl_initial = j;
                three_set_state = SYL_INITIAL;
            } else if (kind == KIND_FINAL) {
                take_final(r, j);
            } else {
                take_vowel(r, kind, j);
            }
            input_state = COMPOSE_BEGIN;
            break;
        case SYL_INITIAL:
        case SYL_INITIAL_FIXED:
            if (kind == KIND_INITIAL) {
                if (three_set_state == SYL_INITIAL && j == r.syl_initial && initial_doubles(j)) {
                    r.syl_initial = uint16_t(j + 1);
                    three_set_state = SYL_INITIAL_FIXED;
                } else {
                    carry(r, kind, j);
                }
            } else if (kind == KIND_FINAL) {
                take_final(r, j);
            } else {
                take_vowel(r, kind, j);
            }
            break;
        case SYL_VOWEL_OPEN:
        case SYL_VOWEL:
            if (kind == KIND_FINAL)
                take_final(r, j);
            else if (three_set_state == SYL_VOWEL_OPEN && kind == KIND_VOWEL && combine_vowels(r.syl_vowel, j) != 0) {
                r.syl_vowel2 = j;
                three_set_state = SYL_VOWEL;
            } else {
                carry(r, kind, j);
            }
            break;
        case SYL_FINAL:
            if (kind == KIND_FINAL && combine_finals_three_set(r.syl_final, j) != 0) {
                r.syl_final2 = j;
                three_set_state = SYL_FINAL_PAIR;
            } else {
                carry(r, kind, j);
            }
            break;
        case SYL_FINAL_PAIR: carry(r, kind, j); break;
    }
}

void take_key(AutomatonState& a) {
    SyllableRegisters& r = a.regs;
    bool from_keypad = keypad_key(raw_key);
    uint16_t shift = shift_pressed(), j = 0;
    if (key_code == KEY_BACKSPACE) {
        backspace(r);
        return;
    }
    uint8_t kind = classify(from_keypad, shift, &j);
    if (kind == KIND_NONE)
        input_state = three_set_state == SYL_EMPTY ? PLAIN_KEY : COMMIT_AND_KEY;
    else
        jamo(r, kind, j);
}

constexpr LayoutRules THREE_SET_RULES{take_key, combine_finals_three_set};

}  // namespace

void three_set_step() { automaton_step(three_set_automaton, THREE_SET_RULES); }
