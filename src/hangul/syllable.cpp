/*
 * Runs one step of Hangul composition under whichever layout's rules are passed in. A step clears
 * what a finished syllable left behind, then either starts from the carried jamo or reads a key
 * and lets the layout change the state and registers. It ends by packing the registers into
 * syllable_code or by reporting a cancelled syllable. The value left in input_state decides how
 * the next step opens, so the steps depend on each other through it.
 */
#include "hangul/syllable.h"

#include "hangul/jamo_tables.h"
#include "keyboard/input_mode.h"
#include "keyboard/keys.h"

constinit SyllableState syllable_state;

uint16_t combine_vowels(uint16_t first, uint16_t second) {
    return second == FILL_MEDIAL ? first : pair_result(vowel_pairs, first, second);
}

bool initial_doubles(uint16_t initial) {
    return initial == 2 || initial == 5 || initial == 9 || initial == 11 || initial == 14;
}

// Initial 2, medial 3 and no final (1) give 0x8000 + 2048 + 96 + 1 = 0x8861.
uint16_t johab_syllable(uint16_t initial, uint16_t medial, uint16_t final_code) {
    return uint16_t(0x8000u + 1024u * initial + 32u * medial + final_code);
}

// The cast drops the bits that the left shift moves above bit 15: 0x8861 becomes 0x6188.
uint16_t swap_code_bytes(uint16_t johab) { return uint16_t((johab >> 8) | (johab << 8)); }

namespace {

bool carrying(const SyllableRegisters& r) {
    return r.carry_initial > FILL_INITIAL || r.carry_vowel > FILL_MEDIAL || r.carry_final > FILL_FINAL;
}

// Leaves the carry registers alone, so jamo handed on by the finishing step survive until
// take_carried.
void empty_syllable(SyllableRegisters& r) {
    r.syl_initial = r.syl_final = r.syl_final2 = FILL_INITIAL;
    r.syl_vowel = r.syl_vowel2 = FILL_MEDIAL;
}

// The carried jamo become the next syllable's. Two-set never carries a final.
void take_carried(SyllableRegisters& r) {
    r.syl_initial = r.carry_initial;
    r.syl_vowel = r.carry_vowel;
    r.syl_final = r.carry_final;
    r.carry_initial = FILL_INITIAL;
    r.carry_vowel = FILL_MEDIAL;
    r.carry_final = FILL_FINAL;
}

void finish_syllable(const SyllableRegisters& r, uint16_t final_code) {
    bool empty = r.syl_initial == FILL_INITIAL && r.syl_vowel == FILL_MEDIAL && r.syl_vowel2 == FILL_MEDIAL &&
                 r.syl_final == FILL_FINAL && r.syl_final2 == FILL_FINAL;
    // PLAIN_KEY is exempt because a key typed with nothing composed also finds the registers
    // empty, and its key_code must still reach the line editor.
    if (input_state != COMMIT_AND_KEY && input_state != PLAIN_KEY && empty) {
        input_state = COMPOSE_CANCELLED;
        // Rewrites key_code for the line editor: 0xFFFF is no key, so the Backspace that took the
        // last jamo away is not handled as a key as well.
        key_code = 0xFFFF;
        return;
    }
    uint16_t vowel = combine_vowels(r.syl_vowel, r.syl_vowel2);
    syllable_code = swap_code_bytes(johab_syllable(r.syl_initial, vowel, final_code));
}

}  // namespace

void automaton_step(AutomatonState& a, const LayoutRules& layout) {
    if (hangul_mode == 0) {
        get_key();
        input_state = PLAIN_KEY;
        return;
    }
    SyllableRegisters& r = a.regs;
    if (input_state != COMPOSE_BEGIN && input_state != COMPOSE_CONTINUE) {
        empty_syllable(r);
        // A carried jamo keeps the state the finishing step chose for the next syllable.
        if (!carrying(r)) a.state = SYL_EMPTY;
    }
    if (carrying(r)) {
        take_carried(r);
        input_state = COMPOSE_BEGIN;
    } else {
        // COMPOSE_BEGIN lasts for one step. It has to change before take_key, which leaves
        // input_state alone when a jamo merely extends the syllable.
        if (input_state == COMPOSE_BEGIN) input_state = COMPOSE_CONTINUE;
        get_key();
        layout.take_key(a);
    }
    finish_syllable(r, layout.combine_finals(r.syl_final, r.syl_final2));
}

bool backspace_jamo(AutomatonState& a) {
    SyllableRegisters& r = a.regs;
    switch (a.state) {
        case SYL_EMPTY: input_state = PLAIN_KEY; return true;
        case SYL_INITIAL:
        case SYL_INITIAL_FIXED:
            r.syl_initial = FILL_INITIAL;
            a.state = SYL_EMPTY;
            return true;
        case SYL_VOWEL_OPEN:
            // If the syllable began with this vowel, it is now empty: finish_syllable cancels it,
            // and the next step resets the state to SYL_EMPTY.
            r.syl_vowel = FILL_MEDIAL;
            a.state = SYL_INITIAL_FIXED;
            return true;
        case SYL_VOWEL:
            if (r.syl_vowel2 == FILL_MEDIAL) {
                r.syl_vowel = FILL_MEDIAL;
                a.state = SYL_INITIAL_FIXED;
            } else {
                r.syl_vowel2 = FILL_MEDIAL;
                a.state = SYL_VOWEL_OPEN;
            }
            return true;
        case SYL_FINAL_PAIR:
            r.syl_final2 = FILL_FINAL;
            a.state = SYL_FINAL;
            return true;
        case SYL_FINAL: return false;
        default: return true;
    }
}
