#include "driver/terminal_keys.h"

#include <cstdlib>

#include "platform/bios.h"
#include "platform/pc_keyboard.h"

namespace {

// The keys that CSI and SS3 sequences name by their final letter: the cursor block and F1-F4.
bool cursor_or_function_key(char final, PcKey* key) {
    static const struct {
        char final;
        PcKey key;
    } KEYS[] = {{'A', {0x48, true}}, {'B', {0x50, true}}, {'C', {0x4D, true}}, {'D', {0x4B, true}},
                {'H', {0x47, true}}, {'F', {0x4F, true}}, {'P', {0x3B, false}}, {'Q', {0x3C, false}},
                {'R', {0x3D, false}}, {'S', {0x3E, false}}};
    for (const auto& k : KEYS)
        if (k.final == final) {
            *key = k.key;
            return true;
        }
    return false;
}

std::vector<int> numbers(const std::string& params) {
    std::vector<int> out;
    std::string cur;
    for (char c : params) {
        if (c == ';') {
            out.push_back(cur.empty() ? 1 : std::atoi(cur.c_str()));
            cur.clear();
        } else if (c == ':') {
            // kitty sub-parameters (alternate keys, event types): keep the first value only
            cur += '\0';
        } else {
            cur += c;
        }
    }
    out.push_back(cur.empty() ? 1 : std::atoi(cur.c_str()));
    return out;
}

}  // namespace

void TerminalKeyDecoder::add(uint16_t word, uint8_t flags) { keys_.push_back(TerminalKey{word, uint8_t(flags | locks_)}); }

// xterm's modifier parameter is 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta); kitty's adds 16 Hyper,
// 32 Meta, 64 Caps Lock and 128 Num Lock, and reports the lock bits with every key once
// "report all keys as escape codes" is on.
uint8_t TerminalKeyDecoder::modifiers(int parameter, bool kitty) {
    if (kitty) {
        // Caps Lock is reported with every key; Num Lock only matters on the keypad, whose
        // keys tell it by their own codes, so a report without it changes nothing.
        kitty_keys_seen_ = true;
        int bits = parameter >= 1 ? parameter - 1 : 0;
        locks_ = uint8_t((locks_ & ~SHIFT_FLAG_CAPS_LOCK) | ((bits & 64) ? SHIFT_FLAG_CAPS_LOCK : 0));
        if (bits & 128) locks_ |= SHIFT_FLAG_NUM_LOCK;
    }
    uint8_t f = 0;
    if (parameter < 2) return f;
    int bits = parameter - 1;
    if (bits & 1) f |= SHIFT_FLAG_LEFT_SHIFT;
    if (bits & 2) f |= SHIFT_FLAG_ALT;
    if (bits & 4) f |= SHIFT_FLAG_CTRL;
    return f;
}

int TerminalKeyDecoder::mode_state(int mode) const {
    for (const auto& [m, v] : modes_)
        if (m == mode) return v;
    return -1;
}

void TerminalKeyDecoder::add_char(char c, uint8_t extra) {
    auto u = static_cast<unsigned char>(c);
    uint16_t word = 0;
    if (u == 0x1D && !(extra & SHIFT_FLAG_CTRL)) {  // Ctrl-]: the Hangul key where nothing better exists
        add(0x3920, SHIFT_FLAG_LEFT_SHIFT);
        return;
    }
    if (u == 0x7F || u == 0x08) {
        if (pc_key_word(PcKey{0x0E, false}, uint8_t(locks_ | extra), &word)) add(word, extra);
        return;
    }
    if (u == 0x0D || u == 0x09 || u == 0x1B) {
        PcKey k{uint8_t(u == 0x0D ? 0x1C : u == 0x09 ? 0x0F : 0x01), false};
        if (pc_key_word(k, uint8_t(locks_ | extra), &word)) add(word, extra);
        return;
    }
    if (u == 0x00) {  // Ctrl-Space / Ctrl-@ as the BIOS gives Ctrl-2
        add(0x0300, uint8_t(SHIFT_FLAG_CTRL | extra));
        return;
    }
    if (u < 0x20) {  // Ctrl-letter
        PcKey k;
        bool shift = false;
        if (pc_key_for_char(char('a' + u - 1), &k, &shift)) {
            uint8_t f = uint8_t(SHIFT_FLAG_CTRL | extra);
            if (pc_key_word(k, uint8_t(locks_ | f), &word)) add(word, f);
        }
        return;
    }
    if (u < 0x7F) {
        PcKey k;
        bool shift = false;
        if (!pc_key_for_char(c, &k, &shift)) return;
        uint8_t f = uint8_t(extra | (shift ? SHIFT_FLAG_LEFT_SHIFT : 0));
        if (pc_key_word(k, uint8_t(locks_ | f), &word)) add(word, f);
    }
}

// A key named by its Unicode code point or a kitty functional-key number, with modifiers.
void TerminalKeyDecoder::add_code_point(uint32_t code, uint8_t mods) {
    uint16_t word = 0;
    auto key = [&](uint8_t scan, bool grey, uint8_t locks) {
        if (pc_key_word(PcKey{scan, grey}, uint8_t(locks | mods), &word)) keys_.push_back(TerminalKey{word, uint8_t(locks | mods)});
    };
    if (code >= 57399 && code <= 57408) {  // keypad 0-9
        static const uint8_t scans[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
        key(scans[code - 57399], false, uint8_t(locks_ | SHIFT_FLAG_NUM_LOCK));
        return;
    }
    // The keypad's own keys with Num Lock off: the keypad's scan codes, as a PC gives them.
    static const struct {
        uint32_t code;
        uint8_t scan;
    } KEYPAD_MOVES[] = {{57417, 0x4B}, {57418, 0x4D}, {57419, 0x48}, {57420, 0x50}, {57421, 0x49}, {57422, 0x51},
                        {57423, 0x47}, {57424, 0x4F}, {57425, 0x52}, {57426, 0x53}, {57427, 0x4C}};
    for (const auto& m : KEYPAD_MOVES)
        if (m.code == code) {
            key(m.scan, false, uint8_t(locks_ & ~SHIFT_FLAG_NUM_LOCK));
            return;
        }
    switch (code) {
        case 57409: key(0x53, false, locks_); return;  // keypad .
        case 57410: key(0x35, true, locks_); return;   // keypad /
        case 57411: key(0x37, false, locks_); return;  // keypad *
        case 57412: key(0x4A, false, locks_); return;  // keypad -
        case 57413: key(0x4E, false, locks_); return;  // keypad +
        case 57414: key(0x1C, true, locks_); return;   // keypad Enter
        case 27: key(0x01, false, locks_); return;
        case 13: key(0x1C, false, locks_); return;
        case 9: key(0x0F, false, locks_); return;
        case 127: case 8: key(0x0E, false, locks_); return;
        case 32: key(0x39, false, locks_); return;
        default: break;
    }
    if (code == ']' && (mods & SHIFT_FLAG_CTRL) && !(mods & (SHIFT_FLAG_ALT | SHIFT_FLAG_LEFT_SHIFT))) {
        add(0x3920, SHIFT_FLAG_LEFT_SHIFT);  // Ctrl-]: the Hangul key, as in every terminal
        return;
    }
    // Modifier and lock keys on their own, F13 and beyond, media keys: no BIOS key word.
    if (code < 0x20 || code >= 0x7F) return;
    char c = char(code);
    PcKey k;
    bool shift = false;
    if (mods & (SHIFT_FLAG_CTRL | SHIFT_FLAG_ALT)) {
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    if (!pc_key_for_char(c, &k, &shift)) return;
    uint8_t f = uint8_t(mods | (shift ? SHIFT_FLAG_LEFT_SHIFT : 0));
    if (pc_key_word(k, uint8_t(locks_ | f), &word)) add(word, f);
}

// A reply to one of the back end's queries; false when the sequence is a key.
bool TerminalKeyDecoder::add_reply(const std::string& params, char final) {
    if (!params.empty() && params[0] == '?') {
        ++replies_;
        if (final == 'u') kitty_keyboard_ = true;
        if (final == 'c') {
            device_attributes_ = true;
            std::vector<int> n = numbers(params.substr(1));
            for (size_t i = 1; i < n.size(); ++i)
                if (n[i] == 4) sixel_ = true;
        }
        if (final == 'y' && params.back() == '$') {  // DECRQM: CSI ? mode ; state $ y
            std::vector<int> n = numbers(params.substr(1, params.size() - 2));
            if (n.size() == 2) {
                for (auto& m : modes_)
                    if (m.first == n[0]) m.second = n[1];
                if (mode_state(n[0]) != n[1]) modes_.emplace_back(n[0], n[1]);
            }
        }
        return true;
    }
    if (!params.empty() && (params[0] == '>' || params[0] == '=')) return true;
    std::vector<int> n = numbers(params);
    if (final == 't' && n.size() == 3) {  // window reports: 4 text area, 6 cell, 8 characters
        ++replies_;
        if (n[0] == 4) area_height_ = n[1], area_width_ = n[2];
        if (n[0] == 6) cell_height_ = n[1], cell_width_ = n[2];
        return true;
    }
    // A cursor position report, CSI row ; column R. Keys never send a first number but 1.
    if (final == 'R' && n.size() == 2 && n[0] > 1) {
        ++replies_;
        cursor_row_ = n[0], cursor_col_ = n[1];
        return true;
    }
    return false;
}

void TerminalKeyDecoder::add_csi(const std::string& params, char final) {
    if (add_reply(params, final)) return;
    std::vector<int> n = numbers(params);
    int first = n[0];
    bool kitty = final == 'u' || kitty_keys_seen_;
    uint8_t mods = n.size() > 1 || final == 'u' ? modifiers(n.size() > 1 ? n[1] : 1, kitty) : 0;
    uint16_t word = 0;
    auto key = [&](uint8_t scan, bool grey) {
        if (pc_key_word(PcKey{scan, grey}, uint8_t(locks_ | mods), &word)) add(word, mods);
    };
    PcKey letter_key;
    if (cursor_or_function_key(final, &letter_key)) {
        key(letter_key.scan, letter_key.grey);
        return;
    }
    switch (final) {
        case 'Z': mods |= SHIFT_FLAG_LEFT_SHIFT; key(0x0F, false); return;  // back-tab
        case 'u': add_code_point(uint32_t(first), mods); return;
        case '~': break;
        default: return;
    }
    if (first == 27 && n.size() >= 3) {  // modifyOtherKeys: CSI 27 ; mods ; code ~
        add_code_point(uint32_t(n[2]), modifiers(n[1], false));
        return;
    }
    switch (first) {
        case 1: case 7: key(0x47, true); return;
        case 2: key(0x52, true); return;
        case 3: key(0x53, true); return;
        case 4: case 8: key(0x4F, true); return;
        case 5: key(0x49, true); return;
        case 6: key(0x51, true); return;
        case 11: key(0x3B, false); return;
        case 12: key(0x3C, false); return;
        case 13: key(0x3D, false); return;
        case 14: key(0x3E, false); return;
        case 15: key(0x3F, false); return;
        case 17: key(0x40, false); return;
        case 18: key(0x41, false); return;
        case 19: key(0x42, false); return;
        case 20: key(0x43, false); return;
        case 21: key(0x44, false); return;
        default: return;  // F11, F12 and the rest: the BIOS service reports nothing for them
    }
}

void TerminalKeyDecoder::add_ss3(char final) {
    uint16_t word = 0;
    auto key = [&](uint8_t scan, bool grey) {
        if (pc_key_word(PcKey{scan, grey}, locks_, &word)) add(word, 0);
    };
    PcKey letter_key;
    if (cursor_or_function_key(final, &letter_key)) {
        key(letter_key.scan, letter_key.grey);
        return;
    }
    switch (final) {
        // The keypad in application mode keeps its own scan codes.
        case 'p': key(0x52, false); return;
        case 'q': key(0x4F, false); return;
        case 'r': key(0x50, false); return;
        case 's': key(0x51, false); return;
        case 't': key(0x4B, false); return;
        case 'u': key(0x4C, false); return;
        case 'v': key(0x4D, false); return;
        case 'w': key(0x47, false); return;
        case 'x': key(0x48, false); return;
        case 'y': key(0x49, false); return;
        case 'n': key(0x53, false); return;
        case 'o': key(0x35, true); return;
        case 'j': key(0x37, false); return;
        case 'm': key(0x4A, false); return;
        case 'k': key(0x4E, false); return;
        case 'M': key(0x1C, true); return;
        default: return;
    }
}

size_t TerminalKeyDecoder::decode(bool final_flush) {
    const std::string& p = pending_;
    auto c0 = static_cast<unsigned char>(p[0]);
    if (c0 != 0x1B) {
        if (c0 >= 0x80) {  // UTF-8 from an input method: no BIOS key types it
            size_t len = (c0 & 0xE0) == 0xC0 ? 2 : (c0 & 0xF0) == 0xE0 ? 3 : (c0 & 0xF8) == 0xF0 ? 4 : 1;
            if (p.size() < len && !final_flush) return 0;
            return std::min(len, p.size());
        }
        add_char(p[0], 0);
        return 1;
    }
    if (p.size() == 1) {
        if (!final_flush) return 0;
        add_char(0x1B, 0);
        return 1;
    }
    char c1 = p[1];
    if (c1 == '[') {
        size_t i = 2;
        while (i < p.size() && (static_cast<unsigned char>(p[i]) < 0x40 || p[i] > 0x7E)) ++i;
        if (i >= p.size()) return final_flush ? p.size() : 0;
        add_csi(p.substr(2, i - 2), p[i]);
        return i + 1;
    }
    if (c1 == 'O') {
        if (p.size() < 3) {
            if (!final_flush) return 0;
            add_char('O', SHIFT_FLAG_ALT);  // Alt-Shift-O
            return 2;
        }
        add_ss3(p[2]);
        return 3;
    }
    if (c1 == '_') {  // an application programming command: the kitty graphics reply
        size_t end = p.find("\x1b\\", 2);
        if (end == std::string::npos) return final_flush ? p.size() : 0;
        if (p.find(";OK", 2) < end) kitty_graphics_ = true;
        return end + 2;
    }
    if (c1 == 'P') {  // a device control string: the terminal's name (XTVERSION), or Alt-Shift-P
        size_t end = p.find("\x1b\\", 2);
        if (end == std::string::npos) {
            if (!final_flush) return 0;
        } else {
            ++replies_;
            if (p.compare(2, 2, ">|") == 0) terminal_name_ = p.substr(4, end - 4);
            return end + 2;
        }
    }
    // ESC before a key: the key typed with Alt.
    if (static_cast<unsigned char>(c1) >= 0x80) return 1;
    add_char(c1, SHIFT_FLAG_ALT);
    return 2;
}

void TerminalKeyDecoder::feed(const char* bytes, size_t n) {
    pending_.append(bytes, n);
    while (!pending_.empty()) {
        size_t used = decode(false);
        if (used == 0) break;
        pending_.erase(0, used);
    }
}

void TerminalKeyDecoder::flush_pending_escape() {
    while (!pending_.empty()) {
        size_t used = decode(true);
        if (used == 0) used = pending_.size();
        pending_.erase(0, used);
    }
}

std::vector<TerminalKey> TerminalKeyDecoder::take_keys() {
    std::vector<TerminalKey> out;
    out.swap(keys_);
    return out;
}
