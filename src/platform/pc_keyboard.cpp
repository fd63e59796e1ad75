/*
 * Turns a key and the current shift flags into the 16-bit key word a PC BIOS reports, and finds
 * the key that types a given character. Two constant tables hold the words, one indexed by scan
 * code and one searched for the grey keys. pc_key_word takes a row by key and then a column by
 * flags, while pc_key_for_char searches the main table the other way, from character to key.
 * Assertions tie the row order and the named constants to the tables at build time. Nothing is
 * kept between calls, so they need no order.
 */
#include "platform/pc_keyboard.h"

#include "platform/bios.h"

namespace {

// Key words of the main keys, by scan code: plain, Shift, Ctrl, Alt; 0 = nothing reported.
struct KeyRow {
    // The low byte is the character and the high byte usually the scan code: 0x0231 is scan 02
    // with '1' (0x31). A zero low byte means no character, and the high byte may then be another
    // code, as 0x5400 for Shift F1 on row 3B.
    uint16_t plain, shift, ctrl, alt;
};

// Also the starting row of pc_key_word, so a key found in neither table ends as 0, nothing
// reported.
constexpr KeyRow NONE{0, 0, 0, 0};

// The character must be a lower-case ASCII letter, since the other columns are computed from it.
// Scan 1E with 'a' gives 0x1E61, 0x1E41 with Shift, 0x1E01 with Ctrl and 0x1E00 with Alt.
constexpr KeyRow letter(uint8_t scan, char c) {
    return KeyRow{uint16_t(scan << 8 | uint8_t(c)), uint16_t(scan << 8 | uint8_t(c - 32)),
                  uint16_t(scan << 8 | uint8_t(c - 'a' + 1)), uint16_t(scan << 8)};
}

// The scan code is the index, so a key without words still needs its NONE row to keep later rows
// in place.
constexpr KeyRow MAIN_KEYS[PC_SCAN_DELETE + 1] = {
    NONE,                                   // 00
    {0x011B, 0x011B, 0x011B, 0x0100},       // 01 Esc
    {0x0231, 0x0221, 0x0000, 0x7800},       // 02 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},       // 03 2 @
    {0x0433, 0x0423, 0x0000, 0x7A00},       // 04 3 #
    {0x0534, 0x0524, 0x0000, 0x7B00},       // 05 4 $
    {0x0635, 0x0625, 0x0000, 0x7C00},       // 06 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},       // 07 6 ^
    {0x0837, 0x0826, 0x0000, 0x7E00},       // 08 7 &
    {0x0938, 0x092A, 0x0000, 0x7F00},       // 09 8 *
    {0x0A39, 0x0A28, 0x0000, 0x8000},       // 0A 9 (
    {0x0B30, 0x0B29, 0x0000, 0x8100},       // 0B 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},       // 0C - _
    {0x0D3D, 0x0D2B, 0x0000, 0x8300},       // 0D = +
    {0x0E08, 0x0E08, 0x0E7F, 0x0E00},       // 0E Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},       // 0F Tab
    letter(PC_SCAN_Q, 'q'), letter(PC_SCAN_W, 'w'), letter(PC_SCAN_E, 'e'), letter(PC_SCAN_R, 'r'),
    letter(PC_SCAN_T, 't'), letter(PC_SCAN_Y, 'y'), letter(PC_SCAN_U, 'u'), letter(PC_SCAN_I, 'i'),
    letter(PC_SCAN_O, 'o'), letter(PC_SCAN_P, 'p'),
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1A00},       // 1A [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},       // 1B ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},       // 1C Enter
    NONE,                                   // 1D Ctrl
    letter(PC_SCAN_A, 'a'), letter(PC_SCAN_S, 's'), letter(PC_SCAN_D, 'd'), letter(PC_SCAN_F, 'f'),
    letter(PC_SCAN_G, 'g'), letter(PC_SCAN_H, 'h'), letter(PC_SCAN_J, 'j'), letter(PC_SCAN_K, 'k'),
    letter(PC_SCAN_L, 'l'),
    {0x273B, 0x273A, 0x0000, 0x2700},       // 27 ; :
    {0x2827, 0x2822, 0x0000, 0x2800},       // 28 ' "
    {0x2960, 0x297E, 0x0000, 0x2900},       // 29 ` ~
    NONE,                                   // 2A left Shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},       // 2B backslash |
    letter(PC_SCAN_Z, 'z'), letter(PC_SCAN_X, 'x'), letter(PC_SCAN_C, 'c'), letter(PC_SCAN_V, 'v'),
    letter(PC_SCAN_B, 'b'), letter(PC_SCAN_N, 'n'), letter(PC_SCAN_M, 'm'),
    {0x332C, 0x333C, 0x0000, 0x3300},       // 33 , <
    {0x342E, 0x343E, 0x0000, 0x3400},       // 34 . >
    {0x352F, 0x353F, 0x0000, 0x3500},       // 35 / ?
    NONE,                                   // 36 right Shift
    {0x372A, 0x372A, 0x9600, 0x3700},       // 37 keypad *
    NONE,                                   // 38 Alt
    {0x3920, 0x3920, 0x3920, 0x3920},       // 39 Space
    NONE,                                   // 3A Caps Lock
    {0x3B00, 0x5400, 0x5E00, 0x6800},       // 3B F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},       // 3C F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},       // 3D F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},       // 3E F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},       // 3F F5
    {0x4000, 0x5900, 0x6300, 0x6D00},       // 40 F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},       // 41 F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},       // 42 F8
    {0x4300, 0x5C00, 0x6600, 0x7000},       // 43 F9
    {0x4400, 0x5D00, 0x6700, 0x7100},       // 44 F10
    NONE,                                   // 45 Num Lock
    NONE,                                   // 46 Scroll Lock
    // The keypad: without Num Lock the cursor keys, with it (or Shift) the digits.
    {0x4700, 0x4737, 0x7700, 0x0000},       // 47 7 Home
    {0x4800, 0x4838, 0x8D00, 0x0000},       // 48 8 Up
    {0x4900, 0x4939, 0x8400, 0x0000},       // 49 9 PgUp
    {0x4A2D, 0x4A2D, 0x8E00, 0x4A00},       // 4A -
    {0x4B00, 0x4B34, 0x7300, 0x0000},       // 4B 4 Left
    {0x4C00, 0x4C35, 0x8F00, 0x0000},       // 4C 5
    {0x4D00, 0x4D36, 0x7400, 0x0000},       // 4D 6 Right
    {0x4E2B, 0x4E2B, 0x9000, 0x4E00},       // 4E +
    {0x4F00, 0x4F31, 0x7500, 0x0000},       // 4F 1 End
    {0x5000, 0x5032, 0x9100, 0x0000},       // 50 2 Down
    {0x5100, 0x5133, 0x7600, 0x0000},       // 51 3 PgDn
    {0x5200, 0x5230, 0x9200, 0x0000},       // 52 0 Ins
    {0x5300, 0x532E, 0x9300, 0x0000},       // 53 . Del
};

// The grey keys sent with E0: plain, Shift, Ctrl, Alt.
struct GreyRow {
    uint8_t scan;
    KeyRow words;
};

// These keys share scan codes with main keys, so they need their own rows. Shift leaves the cursor
// keys unchanged here, where the keypad would give digits. Two assertions below address rows 5 and
// 6 by index, so a row inserted before them stops the build.
constexpr GreyRow GREY_KEYS[] = {
    {PC_SCAN_RETURN, {0xE00D, 0xE00D, 0xE00A, 0xA600}},  // keypad Enter
    {PC_SCAN_SLASH, {0xE02F, 0xE02F, 0x9500, 0xA400}},   // keypad /
    {PC_SCAN_HOME, {0x4700, 0x4700, 0x7700, 0x9700}},
    {PC_SCAN_UP, {0x4800, 0x4800, 0x8D00, 0x9800}},
    {PC_SCAN_PGUP, {0x4900, 0x4900, 0x8400, 0x9900}},
    {PC_SCAN_LEFT, {0x4B00, 0x4B00, 0x7300, 0x9B00}},
    {PC_SCAN_RIGHT, {0x4D00, 0x4D00, 0x7400, 0x9D00}},
    {PC_SCAN_END, {0x4F00, 0x4F00, 0x7500, 0x9F00}},
    {PC_SCAN_DOWN, {0x5000, 0x5000, 0x9100, 0xA000}},
    {PC_SCAN_PGDN, {0x5100, 0x5100, 0x7600, 0xA100}},
    {PC_SCAN_INSERT, {0x5200, 0x5200, 0x9200, 0xA200}},
    {PC_SCAN_DELETE, {0x5300, 0x5300, 0x9300, 0xA300}},
};

// Each row of the main keys sits at its own scan code, which its plain word carries.
constexpr bool main_rows_in_place() {
    // Losing row 10 would put W's 0x11 word at index 10 and fail the check. Rows with a zero plain
    // word are skipped, and the other three columns are not compared.
    for (unsigned scan = 0; scan < sizeof MAIN_KEYS / sizeof MAIN_KEYS[0]; ++scan)
        if (MAIN_KEYS[scan].plain != 0 && MAIN_KEYS[scan].plain >> 8 != scan) return false;
    return true;
}
static_assert(main_rows_in_place());

// The named words and codes of pc_keys.h are the ones these tables report.
static_assert(MAIN_KEYS[PC_SCAN_ESC].plain == PC_WORD_ESC);
static_assert(MAIN_KEYS[PC_SCAN_SPACE].plain == PC_WORD_SPACE && MAIN_KEYS[PC_SCAN_SPACE].shift == PC_WORD_SPACE);
static_assert(MAIN_KEYS[PC_SCAN_X].alt == PC_WORD_ALT_X);
// The Alt words of F1 to F10 run without a gap from 0x6800 to 0x7100, which puts F10 nine codes
// after F1.
static_assert(MAIN_KEYS[PC_SCAN_F1].shift == pc_word(PC_CODE_SHIFT_F1) &&
              MAIN_KEYS[PC_SCAN_F1].ctrl == pc_word(PC_CODE_CTRL_F1) &&
              MAIN_KEYS[PC_SCAN_F1].alt == pc_word(PC_CODE_ALT_F1) &&
              MAIN_KEYS[PC_SCAN_F10].alt == pc_word(PC_CODE_ALT_F1 + 9));
static_assert(GREY_KEYS[5].scan == PC_SCAN_LEFT && GREY_KEYS[5].words.ctrl == pc_word(PC_CODE_CTRL_LEFT));
static_assert(GREY_KEYS[6].scan == PC_SCAN_RIGHT && GREY_KEYS[6].words.ctrl == pc_word(PC_CODE_CTRL_RIGHT));

bool is_letter(uint8_t scan) { return pc_letter_position(scan) >= 0; }

// Minus and plus lie inside this scan range but have no cursor meaning; the period key counts
// because it doubles as Del.
bool is_keypad_digit_key(uint8_t scan) {
    return scan >= PC_SCAN_KP_7 && scan <= PC_SCAN_KP_PERIOD && scan != PC_SCAN_KP_MINUS && scan != PC_SCAN_KP_PLUS;
}

}  // namespace

bool pc_key_word(PcKey key, uint8_t flags, uint16_t* word) {
    bool shift = flags & (SHIFT_FLAG_LEFT_SHIFT | SHIFT_FLAG_RIGHT_SHIFT);
    bool ctrl = flags & SHIFT_FLAG_CTRL;
    bool alt = flags & SHIFT_FLAG_ALT;
    KeyRow row = NONE;
    if (key.grey) {
        // A grey scan code without a row leaves NONE, and never falls back to the main key of the
        // same code.
        for (const GreyRow& g : GREY_KEYS)
            if (g.scan == key.scan) row = g.words;
    } else if (key.scan < sizeof MAIN_KEYS / sizeof MAIN_KEYS[0]) {
        row = MAIN_KEYS[key.scan];
    }
    uint16_t w = 0;
    // Alt wins over Ctrl, and both win over Shift and the locks: Ctrl+Alt+X gives the Alt word
    // 0x2D00.
    if (alt)
        w = row.alt;
    else if (ctrl)
        w = row.ctrl;
    else if (!key.grey && is_keypad_digit_key(key.scan)) {
        // Num Lock and Shift cancel each other on the keypad.
        bool digits = bool(flags & SHIFT_FLAG_NUM_LOCK) != shift;
        // The digits stand in the Shift column, so keypad 7 gives 0x4737 with Num Lock alone and
        // 0x4700 with Num Lock and Shift.
        w = digits ? row.shift : row.plain;
    } else if (!key.grey && is_letter(key.scan)) {
        // Caps Lock and Shift cancel each other too, but only for letters; the 1 key still gives
        // 0x0231 under Caps Lock.
        bool upper = bool(flags & SHIFT_FLAG_CAPS_LOCK) != shift;
        w = upper ? row.shift : row.plain;
    } else {
        w = shift ? row.shift : row.plain;
    }
    // On false the caller's word is left untouched. Ctrl+1 ends here, its column being 0.
    if (w == 0) return false;
    *word = w;
    return true;
}

int pc_alt_keypad_digit(PcKey key) {
    // Grey Home has the scan code of keypad 7, so it must be turned away before the switch.
    if (key.grey) return -1;
    switch (key.scan) {
        case PC_SCAN_KP_7: return 7;
        case PC_SCAN_KP_8: return 8;
        case PC_SCAN_KP_9: return 9;
        case PC_SCAN_KP_4: return 4;
        case PC_SCAN_KP_5: return 5;
        case PC_SCAN_KP_6: return 6;
        case PC_SCAN_KP_1: return 1;
        case PC_SCAN_KP_2: return 2;
        case PC_SCAN_KP_3: return 3;
        case PC_SCAN_KP_0: return 0;
        default: return -1;
    }
}

// Assumes Caps Lock is off: 'A' gives scan 1E with Shift, which pc_key_word would turn into 'a'
// under Caps Lock. The outputs are set only on success.
bool pc_key_for_char(char c, PcKey* key, bool* shift) {
    for (uint8_t scan = 1; scan < sizeof MAIN_KEYS / sizeof MAIN_KEYS[0]; ++scan) {
        if (scan >= PC_SCAN_KP_MULTIPLY) break;  // the keypad and function keys type no character of their own here
        const KeyRow& row = MAIN_KEYS[scan];
        // Control characters match here as well, 13 finding Enter. The test for a nonzero word
        // keeps character 0 from matching a NONE row.
        if ((row.plain & 0xFF) == uint8_t(c) && row.plain != 0) {
            *key = PcKey{scan, false};
            *shift = false;
            return true;
        }
        // The lower bound of 32 keeps character 0 from matching Shift+Tab, whose word 0x0F00 has a
        // zero low byte.
        if ((row.shift & 0xFF) == uint8_t(c) && row.shift != 0 && uint8_t(c) >= 32) {
            *key = PcKey{scan, false};
            *shift = true;
            return true;
        }
    }
    // Space has scan 39, beyond the point where the loop stops, so it needs its own case.
    if (c == ' ') {
        *key = PcKey{PC_SCAN_SPACE, false};
        *shift = false;
        return true;
    }
    return false;
}
