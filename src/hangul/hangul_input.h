// Hangul input: the automata that assemble typed jamo into Johab syllables, and the handshake
// through which they tell the line editor what to show, insert or drop.
#pragma once

#include <cstdint>

// input_state: set by every automaton step, acted on by the line editor.
enum : uint16_t {
    COMPOSE_BEGIN = 0,      // first jamo of a new syllable: open a two-cell gap and show it
    COMPOSE_CONTINUE = 1,   // the syllable being composed changed: redraw it in place
    COMPOSE_IDLE = 2,       // nothing composed; set by an editor when it starts
    COMMIT_AND_CARRY = 3,   // syllable finished; the next step starts the next one without a key
    COMMIT_AND_KEY = 4,     // syllable finished by a key that is not part of it: insert, then the key
    PLAIN_KEY = 5,          // no syllable involved: handle the key as an editing key
    COMPOSE_CANCELLED = 6,  // Backspace removed the last jamo: redraw, insert nothing
};

// Automaton states, shared by both layouts.
enum : uint16_t {
    SYL_EMPTY = 1,
    SYL_INITIAL = 2,        // an initial that the same consonant may still double
    SYL_INITIAL_FIXED = 3,  // an initial that can no longer be doubled
    SYL_VOWEL_OPEN = 4,     // a vowel that may still take a second vowel
    SYL_VOWEL = 5,          // a complete vowel
    SYL_FINAL = 6,
    SYL_FINAL_PAIR = 7,
};

// Fill values of the three parts of a Johab syllable: they stand for "none".
enum : uint16_t { FILL_INITIAL = 1, FILL_MEDIAL = 2, FILL_FINAL = 1 };

struct HangulInputState {
    uint16_t input_state = COMPOSE_IDLE;
    // The syllable being composed as two bytes in text order: low byte first, high byte second
    // (the Johab code with its bytes exchanged).
    uint16_t syllable_code = 0;
};
extern HangulInputState hangul_input_state;

inline constexpr uint16_t& input_state = hangul_input_state.input_state;
inline constexpr uint16_t& syllable_code = hangul_input_state.syllable_code;

// The register set of one automaton; each layout has its own, kept between steps and edits.
// The initialisers are the "none" values.
struct SyllableRegisters {
    uint16_t syl_initial = 1;    // initial code
    uint16_t syl_vowel = 2;      // medial code
    uint16_t syl_vowel2 = 2;     // second vowel of a compound vowel
    uint16_t syl_final = 1;      // two-set: the consonant's initial code; three-set: final code
    uint16_t syl_final2 = 1;     // second consonant of a compound final, coded as syl_final
    uint16_t carry_initial = 1;  // jamo handed on to begin the next syllable
    uint16_t carry_vowel = 2;
    uint16_t carry_final = 1;    // three-set only, final code
};

// Each automaton's state and registers, empty at power-on.
struct TwoSetAutomaton {
    uint16_t two_set_state = SYL_EMPTY;
    SyllableRegisters two_set_regs;
};
struct ThreeSetAutomaton {
    uint16_t three_set_state = SYL_EMPTY;
    SyllableRegisters three_set_regs;
};
extern TwoSetAutomaton two_set_automaton;
extern ThreeSetAutomaton three_set_automaton;

inline constexpr uint16_t& two_set_state = two_set_automaton.two_set_state;
inline constexpr SyllableRegisters& two_set_regs = two_set_automaton.two_set_regs;
inline constexpr uint16_t& three_set_state = three_set_automaton.three_set_state;
inline constexpr SyllableRegisters& three_set_regs = three_set_automaton.three_set_regs;

// One step of the automaton of the current keyboard_layout (two-set for LAYOUT_TWO_SET,
// three-set for any other value): reads at most one key (none when a carried jamo begins the
// next syllable) and leaves input_state, syllable_code (in Hangul mode), key_code and key_char
// set. COMPOSE_CANCELLED sets key_code to 0xFFFF.
void hangul_input_step();
void two_set_step();
void three_set_step();

// Medial code of first + second (second 2 = none), 0 when they do not combine.
uint16_t combine_vowels(uint16_t first, uint16_t second);
// Two consonants given as initial codes -> final code; second 1 = none; 0 when no compound.
uint16_t combine_finals_two_set(uint16_t first, uint16_t second);
// Two final codes -> final code; second 1 = none; 0 when they do not combine.
uint16_t combine_finals_three_set(uint16_t first, uint16_t second);

// The 16-bit Johab code of a syllable: bit 15, 5-bit initial, medial and final codes.
uint16_t johab_syllable(uint16_t initial, uint16_t medial, uint16_t final_code);
// The same with its two bytes exchanged, the order of syllable_code.
uint16_t swap_code_bytes(uint16_t johab);

// The end of every step of either automaton: COMPOSE_CANCELLED (key_code 0xFFFF) when a
// composing step left all five syllable registers empty; otherwise syllable_code from the
// registers, with final_code the combined final of the layout.
void finish_syllable(const SyllableRegisters& regs, uint16_t final_code);
