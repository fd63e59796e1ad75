// The syllable code both Hangul automata share, below both of them: the handshake through
// which a step tells the line editor what to show, insert or drop, the automaton states, the
// register set, the Johab code of a syllable, and the parts of a step that both layouts run
// alike (its opening, Backspace in most states, its end).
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

// Fill values of the three parts of a Johab syllable: they stand for "none". Two-set finals
// are held as initial codes, three-set finals as final codes; "none" is 1 in both.
enum : uint16_t { FILL_INITIAL = 1, FILL_MEDIAL = 2, FILL_FINAL = 1 };
static_assert(FILL_INITIAL == FILL_FINAL);

// The handshake; nothing composed at power-on.
struct SyllableState {
    uint16_t input_state = COMPOSE_IDLE;
    // The syllable being composed as two bytes in text order: low byte first, high byte second
    // (the Johab code with its bytes exchanged).
    uint16_t syllable_code = 0;
};
extern SyllableState syllable_state;

inline constexpr uint16_t& input_state = syllable_state.input_state;
inline constexpr uint16_t& syllable_code = syllable_state.syllable_code;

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
    uint16_t carry_final = 1;    // three-set only, final code (two-set never carries a final)
};

// An automaton's state and registers, kept between steps and edits; empty at power-on.
struct AutomatonState {
    uint16_t state = SYL_EMPTY;
    SyllableRegisters regs;
};

// Medial code of first + second (second 2 = none), 0 when they do not combine.
uint16_t combine_vowels(uint16_t first, uint16_t second);
// ㄱ, ㄷ, ㅂ, ㅅ and ㅈ (as initial codes) double when typed twice: the next code is the double.
bool initial_doubles(uint16_t initial);

// The 16-bit Johab code of a syllable: bit 15, 5-bit initial, medial and final codes.
uint16_t johab_syllable(uint16_t initial, uint16_t medial, uint16_t final_code);
// The same with its two bytes exchanged, the order of syllable_code.
uint16_t swap_code_bytes(uint16_t johab);

// What a layout adds to the step both automata share.
struct LayoutRules {
    // Handles the key just read (key_code, key_char, raw_key): sets the automaton's state,
    // registers and input_state.
    void (*take_key)(AutomatonState& automaton);
    // The final code of the syllable's final and second final, as the layout holds them.
    uint16_t (*combine_finals)(uint16_t first, uint16_t second);
};

// One step of an automaton. In English input it reads the key and leaves PLAIN_KEY. Otherwise
// a step after a finished syllable first empties the registers (the state stays as the
// finishing step chose it while a jamo is carried, SYL_EMPTY otherwise); a carried jamo then
// begins the next syllable without a key (COMPOSE_BEGIN), or the next key is read and handed
// to the layout. The step ends with COMPOSE_CANCELLED (key_code 0xFFFF) when a composing step
// left all five syllable registers empty, and with syllable_code set otherwise.
void automaton_step(AutomatonState& automaton, const LayoutRules& layout);

// Backspace in every state but SYL_FINAL, the same in both layouts: takes the last jamo away
// (input_state unchanged), or, on an empty syllable, hands the key on as PLAIN_KEY. False in
// SYL_FINAL, whose state after it is the layout's to choose.
bool backspace_jamo(AutomatonState& automaton);
