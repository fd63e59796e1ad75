#include "driver/window/window_keys.h"

#include <SDL_scancode.h>

#include "driver/physical_keys.h"

// SDL's scancodes are the USB usages of the keys' places, which the shared table is keyed by.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_KP_1 == USAGE_KEYPAD_1 && SDL_SCANCODE_LANG1 == USAGE_LANG1 &&
              SDL_SCANCODE_RALT == USAGE_RIGHT_ALT);

bool window_pc_key(int sc, PcKey* key) { return sc >= 0 && sc <= 0xFFFF && pc_key_of_usage(uint16_t(sc), key); }

bool WindowKeyboard::key_event(int sc, bool down, bool repeat, bool hangul, HostLocks locks) {
    keys_.set_locks(locks);
    if (hangul) return keys_.hangul_key(down);
    // Usage 0 names no key: a scancode beyond the usages only updates the flags.
    uint16_t usage = sc >= 0 && sc <= 0xFFFF ? uint16_t(sc) : 0;
    return keys_.key_event(usage, down, repeat);
}

void WindowKeyboard::word_read() { keys_.word_read(); }

void WindowKeyboard::release_all() { keys_.release_all(); }

void WindowKeyboard::set_locks(HostLocks locks) {
    keys_.set_locks(locks);
    keys_.update_flags();
}
