#include "hangul/hangul_input.h"

#include "hangul/jamo_tables.h"
#include "keyboard/input_mode.h"
#include "keyboard/keys.h"

constinit HangulInputState hangul_input_state;

void hangul_input_step() {
    if (keyboard_layout == LAYOUT_TWO_SET)
        two_set_step();
    else
        three_set_step();
}

uint16_t combine_vowels(uint16_t first, uint16_t second) {
    if (second == FILL_MEDIAL) return first;
    for (const JamoPair& p : vowel_pairs)
        if (p.first == first && p.second == second) return p.result;
    return 0;
}

uint16_t johab_syllable(uint16_t initial, uint16_t medial, uint16_t final_code) {
    return uint16_t(0x8000u + 1024u * initial + 32u * medial + final_code);
}

uint16_t swap_code_bytes(uint16_t johab) { return uint16_t((johab >> 8) | (johab << 8)); }

void finish_syllable(const SyllableRegisters& r, uint16_t final_code) {
    bool empty = r.syl_initial == FILL_INITIAL && r.syl_vowel == FILL_MEDIAL && r.syl_vowel2 == FILL_MEDIAL &&
                 r.syl_final == FILL_FINAL && r.syl_final2 == FILL_FINAL;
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
