// libFuzzer target: the terminal's key decoder on any bytes, fed whole, byte by byte and in
// chunks of any sizes. However the bytes arrive, the same keys and the same replies must come
// out (a pending lone ESC is flushed once, at the end).
//
// Input: byte 0 = the chunk pattern, then the bytes from the terminal.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/terminal/terminal_keys.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Decoded {
    std::vector<TerminalKey> keys;
    bool kitty_keyboard, device_attributes, sixel, kitty_graphics;
};

// Feeds the bytes in pieces of the sizes next_size gives.
template <class Sizes>
Decoded decode(const std::string& bytes, Sizes next_size) {
    TerminalKeyDecoder d;
    Decoded out;
    for (size_t at = 0; at < bytes.size();) {
        size_t n = std::min(next_size(), bytes.size() - at);
        d.feed(bytes.data() + at, n);
        at += n;
        for (const TerminalKey& k : d.take_keys()) out.keys.push_back(k);
    }
    d.flush_pending_escape();
    fuzz_check(!d.has_pending(), "nothing pending after the flush");
    for (const TerminalKey& k : d.take_keys()) out.keys.push_back(k);
    out.kitty_keyboard = d.saw_kitty_keyboard_reply();
    out.device_attributes = d.saw_device_attributes();
    out.sixel = d.saw_sixel();
    out.kitty_graphics = d.saw_kitty_graphics_ok();
    return out;
}

FUZZ_ORACLE bool same(const Decoded& a, const Decoded& b) {
    if (a.keys.size() != b.keys.size()) return false;
    for (size_t i = 0; i < a.keys.size(); ++i)
        if (a.keys[i].word != b.keys[i].word || a.keys[i].flags != b.keys[i].flags) return false;
    return a.kitty_keyboard == b.kitty_keyboard && a.device_attributes == b.device_attributes && a.sixel == b.sixel &&
           a.kitty_graphics == b.kitty_graphics;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_write_seeds_if_asked({
        std::string("\x01") + "ab\x1b[A\x1b[1;5C\x1bOP\x1b[15~\x1b[2;3~\x1b" + "x\x1d\x7f\r\t",
        std::string("\x02") + "\x1b[?1u\x1b[?62;4c\x1b_Gi=31;OK\x1b\\\x1b[97;6u\x1b[32;2u\x1b[27;5;97~",
        std::string("\x03") + "\x1bOM\x1bOq\x1b[3;2~\x1b[Z\x1b[200~x\x1b[201~\xc3\xa9\xea\xb0\x80\x1b",
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    uint8_t pattern = in.byte();
    std::string bytes = in.rest();
    Decoded whole = decode(bytes, [&] { return bytes.size() + 1; });
    Decoded single = decode(bytes, [] { return size_t(1); });
    Decoded chunked = decode(bytes, [&] {
        pattern = uint8_t(pattern * 29 + 7);
        return size_t(pattern % 9) + 1;
    });
    fuzz_check(same(whole, single), "byte by byte as whole");
    fuzz_check(same(whole, chunked), "in chunks as whole");
    return 0;
}
