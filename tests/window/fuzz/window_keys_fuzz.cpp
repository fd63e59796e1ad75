// libFuzzer target: the window's keyboard fed any sequence of SDL key events (any scancode,
// down or up, repeated, as the Hangul key, with any lock state), focus losses and words read.
// After every event the BIOS flags byte must show exactly the modifiers held and the locks
// given, and a key word must reach the buffer exactly when key_event says one did: the key's
// own word for its PC key and the flags, Shift-Space for the Hangul key.
//
// Input: events of 3 bytes: a 9-bit scancode and bits for up, repeat, Hangul, the three locks;
// bit 7 of the last byte makes it a focus loss or a word read instead.
#include <SDL_scancode.h>

#include <cstddef>
#include <cstdint>

#include "driver/window/window_keys.h"
#include "fuzz/fuzz_support.h"
#include "platform/bios.h"
#include "platform/pc_keyboard.h"

namespace {

struct Held {
    bool left_shift = false, right_shift = false, ctrl[2] = {}, alt[2] = {};
};

// A clock of its own: a look at the empty buffer must not wait for the next tick.
uint32_t no_time() { return 0; }

bool take_word(uint16_t* word) {
    if (!bios_key_peek(word)) return false;
    bios_key_read();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto ev = [](int sc, uint8_t bits) {
        return std::string{char(sc & 0xFF), char((sc >> 8) | (bits << 1)), char(0)};
    };
    fuzz_write_seeds_if_asked({
        ev(SDL_SCANCODE_LSHIFT, 0) + ev(SDL_SCANCODE_A, 0) + ev(SDL_SCANCODE_A, 1) + ev(SDL_SCANCODE_LSHIFT, 1),
        ev(SDL_SCANCODE_LALT, 0) + ev(SDL_SCANCODE_KP_2, 0) + ev(SDL_SCANCODE_KP_3, 0) + ev(SDL_SCANCODE_KP_3, 0) +
            ev(SDL_SCANCODE_LALT, 1),
        ev(SDL_SCANCODE_RALT, 4) + ev(SDL_SCANCODE_INSERT, 0) + ev(SDL_SCANCODE_KP_0, 0x38) +
            std::string{0, 0, char(0x80)} + ev(SDL_SCANCODE_F10, 2),
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    bios_reset();
    bios_set_tick_override(no_time);
    WindowKeyboard keyboard;
    Held held;
    while (in.remaining() >= 3) {
        uint8_t low = in.byte(), high = in.byte(), extra = in.byte();
        bios_key_buffer_clear();
        if (extra & 0x80) {
            if (extra & 1) {
                keyboard.release_all();
                held = Held{};
            } else {
                keyboard.word_read();
            }
            continue;
        }
        int sc = low | (high & 1) << 8;
        bool down = !(high & 2), repeat = high & 4, hangul = high & 8;
        HostLocks locks{bool(high & 16), bool(high & 32), bool(high & 64)};
        bool pushed = keyboard.key_event(sc, down, repeat, hangul, locks);
        if (!hangul) {
            switch (sc) {
                case SDL_SCANCODE_LSHIFT: held.left_shift = down; break;
                case SDL_SCANCODE_RSHIFT: held.right_shift = down; break;
                case SDL_SCANCODE_LCTRL: held.ctrl[0] = down; break;
                case SDL_SCANCODE_RCTRL: held.ctrl[1] = down; break;
                case SDL_SCANCODE_LALT: held.alt[0] = down; break;
                case SDL_SCANCODE_RALT: held.alt[1] = down; break;
                default: break;
            }
        }
        uint8_t flags = keyboard.flags();
        fuzz_check(flags == bios_shift_flags(), "the BIOS flags byte follows the keyboard");
        fuzz_check(bool(flags & SHIFT_FLAG_RIGHT_SHIFT) == held.right_shift, "right Shift as held");
        fuzz_check(bool(flags & SHIFT_FLAG_CTRL) == (held.ctrl[0] || held.ctrl[1]), "Ctrl as held");
        fuzz_check(bool(flags & SHIFT_FLAG_ALT) == (held.alt[0] || held.alt[1]), "Alt as held");
        if (held.left_shift) fuzz_check(flags & SHIFT_FLAG_LEFT_SHIFT, "left Shift as held");
        fuzz_check(bool(flags & SHIFT_FLAG_NUM_LOCK) == locks.num && bool(flags & SHIFT_FLAG_CAPS_LOCK) == locks.caps &&
                       bool(flags & SHIFT_FLAG_SCROLL_LOCK) == locks.scroll,
                   "the locks as the host has them");
        uint16_t word = 0;
        bool got = take_word(&word);
        fuzz_check(got == pushed, "a word exactly when key_event reports one");
        fuzz_check(!take_word(&word) || !got, "at most one word per event");
        if (!got) continue;
        PcKey key;
        if (hangul) {
            fuzz_check(word == 0x3920 && (flags & SHIFT_FLAG_LEFT_SHIFT), "the Hangul key types Shift-Space");
        } else if (window_pc_key(sc, &key) && pc_alt_keypad_digit(key) < 0 && !(sc >= SDL_SCANCODE_LCTRL && sc <= SDL_SCANCODE_RGUI)) {
            uint16_t expected = 0;
            fuzz_check(pc_key_word(key, flags, &expected) && expected == word, "the key's own word");
        }
    }
    return 0;
}
