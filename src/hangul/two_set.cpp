// The two-set automaton: consonants and vowels have keys of their own, and a consonant typed
// after a vowel stays a final until a vowel after it moves it to the next syllable.
#include "hangul/automata.h"
#include "hangul/jamo_tables.h"
#include "hangul/syllable.h"
#include "keyboard/keys.h"

constinit AutomatonState two_set_automaton;

// Turns finals held as initial codes into one Johab final code. A single final goes through the
// table, with 0 for a code beyond its end; a pair gives 0 when it does not combine, which
// consonant() uses as its test.
uint16_t combine_finals_two_set(uint16_t first, uint16_t second) {
    if (second == FILL_INITIAL) return first < sizeof initial_to_final ? initial_to_final[first] : 0;
    return pair_result(two_set_final_pairs, first, second);
}

namespace {

enum class Key { backspace, consonant, vowel, other };

// ㅗ, ㅜ and ㅡ may still take a second vowel.
uint16_t vowel_state(uint16_t vowel) {
    return (vowel == 13 || vowel == 20 || vowel == 27) ? SYL_VOWEL_OPEN : SYL_VOWEL;
}

// ㄸ, ㅃ and ㅉ can only begin a syllable.
bool no_final_form(uint16_t consonant) { return consonant == 6 || consonant == 10 || consonant == 15; }

Key classify(uint16_t shift, uint16_t* jamo) {
    if (key_code == KEY_BACKSPACE) return Key::backspace;
    int index;
    // Both cases of a letter reach the same index ('A' is 65 - 32 = 33, 'a' is 97 - 64 = 33), so
    // Caps Lock has no effect and only the Shift state picks the table.
    if (key_code >= 'A' && key_code <= 'Z')
        index = key_code - 32;
    else if (key_code >= 'a' && key_code <= 'z')
        index = key_code - 64;
    else
        return Key::other;
    *jamo = (shift == 1 ? two_set_shifted : two_set_plain)[size_t(index)];
    return two_set_kind[size_t(index)] == TWO_SET_VOWEL ? Key::vowel : Key::consonant;
}

void consonant_after_vowel(SyllableRegisters& r, uint16_t j) {
    // These consonants are doubles already, so the next syllable starts in SYL_INITIAL_FIXED. In
    // the other branch input_state stays as it was and the syllable is redrawn in place.
    if (no_final_form(j)) {
        r.carry_initial = j;
        two_set_state = SYL_INITIAL_FIXED;
        input_state = COMMIT_AND_CARRY;
    } else {
        r.syl_final = j;
        two_set_state = SYL_FINAL;
    }
}

// Ends the syllable without touching its own registers, because finish_syllable still has to build
// its code from them. The state already describes the next syllable, whose initial may still
// double.
void carry_consonant(SyllableRegisters& r, uint16_t j) {
    r.carry_initial = j;
    two_set_state = SYL_INITIAL;
    input_state = COMMIT_AND_CARRY;
}

void carry_vowel(SyllableRegisters& r, uint16_t j) {
    r.carry_vowel = j;
    two_set_state = vowel_state(j);
    input_state = COMMIT_AND_CARRY;
}

void backspace(SyllableRegisters& r) {
    if (backspace_jamo(two_set_automaton)) return;
    // SYL_FINAL: the final goes, the vowel before it stays.
    r.syl_final = FILL_INITIAL;
    // The vowel counts as complete from here on, so a further vowel starts a new syllable even
    // after ㅗ, ㅜ or ㅡ.
    two_set_state = SYL_VOWEL;
}

void consonant(SyllableRegisters& r, uint16_t j) {
    switch (two_set_state) {
        case SYL_EMPTY:
            r.syl_initial = j;
            two_set_state = SYL_INITIAL;
            input_state = COMPOSE_BEGIN;
            break;
        case SYL_INITIAL:
            // Typing code 2 twice gives initial 3. The state is then fixed, so a third 2 is
            // carried to the next syllable.
            if (j == r.syl_initial && initial_doubles(j)) {
                r.syl_initial = uint16_t(j + 1);
                two_set_state = SYL_INITIAL_FIXED;
            } else {
                carry_consonant(r, j);
            }
            break;
        case SYL_INITIAL_FIXED: carry_consonant(r, j); break;
        case SYL_VOWEL_OPEN:
        case SYL_VOWEL: consonant_after_vowel(r, j); break;
        case SYL_FINAL:
            // Both consonants stay in separate registers, so that Backspace or a following vowel
            // can split the pair again.
            if (combine_finals_two_set(r.syl_final, j) != 0) {
                r.syl_final2 = j;
                two_set_state = SYL_FINAL_PAIR;
            } else {
                carry_consonant(r, j);
            }
            break;
        case SYL_FINAL_PAIR: carry_consonant(r, j); break;
    }
}

void vowel(SyllableRegisters& r, uint16_t j) {
    switch (two_set_state) {
        case SYL_EMPTY:
            r.syl_vowel = j;
            two_set_state = vowel_state(j);
            input_state = COMPOSE_BEGIN;
            break;
        case SYL_INITIAL:
        case SYL_INITIAL_FIXED:
            r.syl_vowel = j;
            two_set_state = vowel_state(j);
            break;
        case SYL_VOWEL_OPEN:
            if (combine_vowels(r.syl_vowel, j) != 0) {
                r.syl_vowel2 = j;
                two_set_state = SYL_VOWEL;
            } else {
                carry_vowel(r, j);
            }
            break;
        case SYL_VOWEL: carry_vowel(r, j); break;
        // The final moves on to begin the next syllable with this vowel.
        case SYL_FINAL:
            // The code moves over unconverted because two-set finals are held as initial codes.
            // Initial 2, vowel 3, final 2 and then vowel 3 finish the syllable 2 + 3 and carry 2 +
            // 3 into the next one. The final must be cleared here, or it would also stay in the
            // finished syllable.
            r.carry_initial = r.syl_final;
            r.syl_final = FILL_INITIAL;
            carry_vowel(r, j);
            break;
        case SYL_FINAL_PAIR:
            // Only the second consonant moves on; the first remains as the final of the finished
            // syllable.
            r.carry_initial = r.syl_final2;
            r.syl_final2 = FILL_INITIAL;
            carry_vowel(r, j);
            break;
    }
}

void take_key(AutomatonState& a) {
    SyllableRegisters& r = a.regs;
    uint16_t shift = shift_pressed(), j = 0;
    switch (classify(shift, &j)) {
        case Key::backspace: backspace(r); break;
        case Key::consonant: consonant(r, j); break;
        case Key::vowel: vowel(r, j); break;
        // With a syllable open, the editor inserts it first and then handles this key, whose
        // key_code is left unchanged.
        case Key::other: input_state = two_set_state == SYL_EMPTY ? PLAIN_KEY : COMMIT_AND_KEY; break;
    }
}

constexpr LayoutRules TWO_SET_RULES{take_key, combine_finals_two_set};

}  // namespace

void two_set_step() { automaton_step(two_set_automaton, TWO_SET_RULES); }
