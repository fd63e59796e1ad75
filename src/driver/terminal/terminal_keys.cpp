#include "driver/terminal/terminal_keys.h"

#include <algorithm>

#include "platform/bios.h"
#include "platform/pc_keyboard.h"

namespace {

// The keys that CSI and SS3 sequences name by their final letter: the cursor block and F1-F4.
bool cursor_or_function_key(char final, PcKey* key) {
    static const struct {
        char final;
        PcKey key;
    } KEYS[] = {{'A', {PC_SCAN_UP, true}}, {'B', {PC_SCAN_DOWN, true}}, {'C', {PC_SCAN_RIGHT, true}},
                {'D', {PC_SCAN_LEFT, true}}, {'H', {PC_SCAN_HOME, true}}, {'F', {PC_SCAN_END, true}},
                {'P', {PC_SCAN_F1, false}}, {'Q', {PC_SCAN_F2, false}}, {'R', {PC_SCAN_F3, false}},
                {'S', {PC_SCAN_F4, false}}};
    for (const auto& k : KEYS)
        if (k.final == final) {
            *key = k.key;
            return true;
        }
    return false;
}

// A number of a sequence from the terminal: its leading digits (a kitty sub-parameter, after
// ':', and anything after the digits are left out). Nothing a terminal sends is larger than a
// Unicode code point; a longer or larger number names nothing and reads as -1, which no key,
// mode or size matches.
constexpr long LARGEST_PARAMETER = 0x10FFFF;

int parameter_value(const std::string& digits) {
    if (digits.empty() || digits[0] < '0' || digits[0] > '9') return digits.empty() ? 1 : 0;
    long v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        if (v > LARGEST_PARAMETER) return -1;
    }
    return int(v);
}

std::vector<int> numbers(const std::string& params) {
    std::vector<int> out;
    std::string cur;
    for (char c : params) {
        if (c == ';') {
            out.push_back(parameter_value(cur));
            cur.clear();
        } else if (c == ':') {
            // kitty sub-parameters (alternate keys, event types): keep the first value only
            cur += '\0';
        } else {
            cur += c;
        }
    }
    out.push_back(parameter_value(cur));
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
        add(PC_WORD_SPACE, SHIFT_FLAG_LEFT_SHIFT);
        return;
    }
    if (u == 0x7F || u == 0x08) {
        if (pc_key_word(PcKey{PC_SCAN_BACKSPACE, false}, uint8_t(locks_ | extra), &word)) add(word, extra);
        return;
    }
    if (u == 0x0D || u == 0x09 || u == 0x1B) {
        PcKey k{uint8_t(u == 0x0D ? PC_SCAN_RETURN : u == 0x09 ? PC_SCAN_TAB : PC_SCAN_ESC), false};
        if (pc_key_word(k, uint8_t(locks_ | extra), &word)) add(word, extra);
        return;
    }
    if (u == 0x00) {  // Ctrl-Space / Ctrl-@ as the BIOS gives Ctrl-2
        add(pc_word(PC_SCAN_2), uint8_t(SHIFT_FLAG_CTRL | extra));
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
        static const uint8_t scans[10] = {PC_SCAN_KP_0, PC_SCAN_KP_1, PC_SCAN_KP_2, PC_SCAN_KP_3, PC_SCAN_KP_4,
                                           PC_SCAN_KP_5, PC_SCAN_KP_6, PC_SCAN_KP_7, PC_SCAN_KP_8, PC_SCAN_KP_9};
        key(scans[code - 57399], false, uint8_t(locks_ | SHIFT_FLAG_NUM_LOCK));
        return;
    }
    // The keypad's own keys with Num Lock off: the keypad's scan codes, as a PC gives them.
    static const struct {
        uint32_t code;
        uint8_t scan;
    } KEYPAD_MOVES[] = {{57417, PC_SCAN_LEFT}, {57418, PC_SCAN_RIGHT}, {57419, PC_SCAN_UP},
                        {57420, PC_SCAN_DOWN}, {57421, PC_SCAN_PGUP}, {57422, PC_SCAN_PGDN},
                        {57423, PC_SCAN_HOME}, {57424, PC_SCAN_END}, {57425, PC_SCAN_INSERT},
                        {57426, PC_SCAN_DELETE}, {57427, PC_SCAN_KP_5}};
    for (const auto& m : KEYPAD_MOVES)
        if (m.code == code) {
            key(m.scan, false, uint8_t(locks_ & ~SHIFT_FLAG_NUM_LOCK));
            return;
        }
    switch (code) {
        case 57409: key(PC_SCAN_KP_PERIOD, false, locks_); return;
        case 57410: key(PC_SCAN_SLASH, true, locks_); return;  // keypad /
        case 57411: key(PC_SCAN_KP_MULTIPLY, false, locks_); return;
        case 57412: key(PC_SCAN_KP_MINUS, false, locks_); return;
        case 57413: key(PC_SCAN_KP_PLUS, false, locks_); return;
        case 57414: key(PC_SCAN_RETURN, true, locks_); return;  // keypad Enter
        case 27: key(PC_SCAN_ESC, false, locks_); return;
        case 13: key(PC_SCAN_RETURN, false, locks_); return;
        case 9: key(PC_SCAN_TAB, false, locks_); return;
        case 127: case 8: key(PC_SCAN_BACKSPACE, false, locks_); return;
        case 32: key(PC_SCAN_SPACE, false, locks_); return;
        default: break;
    }
    if (code == ']' && (mods & SHIFT_FLAG_CTRL) && !(mods & (SHIFT_FLAG_ALT | SHIFT_FLAG_LEFT_SHIFT))) {
        add(PC_WORD_SPACE, SHIFT_FLAG_LEFT_SHIFT);  // Ctrl-]: the Hangul key, as in every terminal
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
            if (n.size() == 2 && n[0] >= 0 && n[1] >= 0) {
                for (auto& m : modes_)
                    if (m.first == n[0]) m.second = n[1];
                if (mode_state(n[0]) != n[1]) modes_.emplace_back(n[0], n[1]);
            }
        }
        return true;
    }
    if (!params.empty() && (params[0] == '>' || params[0] == '=')) return true;
    std::vector<int> n = numbers(params);
    // A report with a number too large to mean anything is taken out of the input, unread.
    bool readable = std::find(n.begin(), n.end(), -1) == n.end();
    if (final == 't' && n.size() == 3) {  // window reports: 4 text area, 6 cell, 8 characters
        ++replies_;
        if (!readable) return true;
        if (n[0] == 4) area_height_ = n[1], area_width_ = n[2];
        if (n[0] == 6) cell_height_ = n[1], cell_width_ = n[2];
        return true;
    }
    // A cursor position report, CSI row ; column R. Keys never send a first number but 1.
    if (final == 'R' && n.size() == 2 && (n[0] > 1 || !readable)) {
        ++replies_;
        if (!readable) return true;
        cursor_row_ = n[0], cursor_col_ = n[1];
        if (n[0] >= 2 && n[0] <= 4) probe_cols_[size_t(n[0] - 2)] = n[1];
        return true;
    }
    return false;
}

void TerminalKeyDecoder::add_csi(const std::string& params, char final) {
    if (add_reply(params, final)) return;
    std::vector<int> n = numbers(params);
    // A number too large to mean anything: no key of a PC is meant.
    if (std::find(n.begin(), n.end(), -1) != n.end()) return;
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
        case 'Z': mods |= SHIFT_FLAG_LEFT_SHIFT; key(PC_SCAN_TAB, false); return;  // back-tab
        case 'u': add_code_point(uint32_t(first), mods); return;
        case '~': break;
        default: return;
    }
    if (first == 27 && n.size() >= 3) {  // modifyOtherKeys: CSI 27 ; mods ; code ~
        add_code_point(uint32_t(n[2]), modifiers(n[1], false));
        return;
    }
    switch (first) {
        case 1: case 7: key(PC_SCAN_HOME, true); return;
        case 2: key(PC_SCAN_INSERT, true); return;
        case 3: key(PC_SCAN_DELETE, true); return;
        case 4: case 8: key(PC_SCAN_END, true); return;
        case 5: key(PC_SCAN_PGUP, true); return;
        case 6: key(PC_SCAN_PGDN, true); return;
        case 11: key(PC_SCAN_F1, false); return;
        case 12: key(PC_SCAN_F2, false); return;
        case 13: key(PC_SCAN_F3, false); return;
        case 14: key(PC_SCAN_F4, false); return;
        case 15: key(PC_SCAN_F5, false); return;
        case 17: key(PC_SCAN_F6, false); return;
        case 18: key(PC_SCAN_F7, false); return;
        case 19: key(PC_SCAN_F8, false); return;
        case 20: key(PC_SCAN_F9, false); return;
        case 21: key(PC_SCAN_F10, false); return;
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
        case 'p': key(PC_SCAN_KP_0, false); return;
        case 'q': key(PC_SCAN_KP_1, false); return;
        case 'r': key(PC_SCAN_KP_2, false); return;
        case 's': key(PC_SCAN_KP_3, false); return;
        case 't': key(PC_SCAN_KP_4, false); return;
        case 'u': key(PC_SCAN_KP_5, false); return;
        case 'v': key(PC_SCAN_KP_6, false); return;
        case 'w': key(PC_SCAN_KP_7, false); return;
        case 'x': key(PC_SCAN_KP_8, false); return;
        case 'y': key(PC_SCAN_KP_9, false); return;
        case 'n': key(PC_SCAN_KP_PERIOD, false); return;
        case 'o': key(PC_SCAN_SLASH, true); return;
        case 'j': key(PC_SCAN_KP_MULTIPLY, false); return;
        case 'm': key(PC_SCAN_KP_MINUS, false); return;
        case 'k': key(PC_SCAN_KP_PLUS, false); return;
        case 'M': key(PC_SCAN_RETURN, true); return;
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
    // ESC ESC: keys typed ahead while the program was busy arrive in one read, so this is Esc
    // and then whatever the second ESC begins (Alt-X, a cursor key, another Esc). Taking it as
    // Alt-Esc, which means nothing here, would turn Esc, Alt-X into Alt-Esc and a plain x.
    if (c1 == 0x1B) {
        add_char(0x1B, 0);
        return 1;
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
