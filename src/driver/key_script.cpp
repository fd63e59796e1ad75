/*
 * Turns the text of a key script into steps, pulling bytes straight from the stream's buffer and
 * holding no more than one token at a time. KeyScriptReader::next skips blanks and comments, then
 * hands a quoted text to quoted_char, one character per call, and anything else to token, which
 * makes a snap step or asks parse_key_token for a key. The position within a line and inside
 * quotes lives in the reader between calls, and the first error is kept there for good.
 * parse_key_script and check_key_script both drive that loop, one collecting the steps and the
 * other dropping them.
 */
#include "driver/key_script.h"

#include <cctype>
#include <cstring>
#include <sstream>
#include <strings.h>

#include "platform/bios.h"
#include "platform/pc_keyboard.h"

namespace {

struct NamedKey {
    const char* name;
    PcKey key;
};

// Grey and keypad keys share scan codes and differ only in the flag: Home is 0x47 with true, KP7
// is 0x47 with false. Each name has at least two characters, so none can hide a token that is a
// single typed character.
constexpr NamedKey NAMED_KEYS[] = {
    {"Enter", {0x1C, false}},  {"Esc", {0x01, false}},    {"Tab", {0x0F, false}},
    {"Space", {0x39, false}},  {"Backspace", {0x0E, false}}, {"Up", {0x48, true}},
    {"Down", {0x50, true}},    {"Left", {0x4B, true}},    {"Right", {0x4D, true}},
    {"Home", {0x47, true}},    {"End", {0x4F, true}},     {"PgUp", {0x49, true}},
    {"PgDn", {0x51, true}},    {"Ins", {0x52, true}},     {"Del", {0x53, true}},
    {"F1", {0x3B, false}},     {"F2", {0x3C, false}},     {"F3", {0x3D, false}},
    {"F4", {0x3E, false}},     {"F5", {0x3F, false}},     {"F6", {0x40, false}},
    {"F7", {0x41, false}},     {"F8", {0x42, false}},     {"F9", {0x43, false}},
    {"F10", {0x44, false}},    {"KP0", {0x52, false}},    {"KP1", {0x4F, false}},
    {"KP2", {0x50, false}},    {"KP3", {0x51, false}},    {"KP4", {0x4B, false}},
    {"KP5", {0x4C, false}},    {"KP6", {0x4D, false}},    {"KP7", {0x47, false}},
    {"KP8", {0x48, false}},    {"KP9", {0x49, false}},    {"KP.", {0x53, false}},
    {"KP/", {0x35, true}},     {"KP*", {0x37, false}},    {"KP-", {0x4A, false}},
    {"KP+", {0x4E, false}},    {"KPEnter", {0x1C, true}},
};

// Removes the prefix, in any letter case, only when something follows it: "Ctrl--" leaves "-",
// while a bare "Ctrl-" stays whole and later fails as an unknown key.
bool take_prefix(std::string& t, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (t.size() > n && strncasecmp(t.c_str(), prefix, n) == 0) {
        t.erase(0, n);
        return true;
    }
    return false;
}

}  // namespace

// Strips the modifiers, then tries Hangul, Alt with keypad digits, the named keys and last a
// single character. On false the step's kind and token have already been overwritten.
bool parse_key_token(const std::string& token, ScriptStep* step) {
    std::string t = token;
    uint8_t mods = 0;
    // Repeats until a pass removes nothing, so modifiers may come in any order: "Ctrl-Shift-F2"
    // loses Ctrl- in the first pass and Shift- in the second.
    for (bool more = true; more;) {
        more = false;
        if (take_prefix(t, "Shift-")) mods |= SHIFT_FLAG_LEFT_SHIFT, more = true;
        if (take_prefix(t, "Ctrl-")) mods |= SHIFT_FLAG_CTRL, more = true;
        if (take_prefix(t, "Alt-")) mods |= SHIFT_FLAG_ALT, more = true;
    }
    step->kind = ScriptStep::Kind::key;
    step->token = token;
    uint8_t flags = SHIFT_FLAG_NUM_LOCK | mods;

    // The Korean keyboard's Hangul key reads as Shift-Space.
    if (strcasecmp(t.c_str(), "Hangul") == 0 && mods == 0) {
        step->word = 0x3920;
        step->flags = flags | SHIFT_FLAG_LEFT_SHIFT;
        return true;
    }
    // Alt with keypad digits types the character of that code when Alt is let go.
    if (mods == SHIFT_FLAG_ALT && t.size() > 2 && strncasecmp(t.c_str(), "KP", 2) == 0 &&
        t.find_first_not_of("0123456789", 2) == std::string::npos) {
        unsigned value = 0;
        // Keeps the low byte at each digit, so a long number cannot overflow: 233 gives 0xE9, and
        // 300 goes 3, 30, 44. The scan code half of the word stays 0.
        for (size_t i = 2; i < t.size(); ++i) value = (value * 10 + unsigned(t[i] - '0')) & 0xFF;
        step->word = uint16_t(value);
        // The character arrives once Alt is up, so the Alt flag is left out here.
        step->flags = SHIFT_FLAG_NUM_LOCK;
        return true;
    }
    PcKey key{};
    bool found = false;
    for (const NamedKey& k : NAMED_KEYS)
        if (strcasecmp(k.name, t.c_str()) == 0) key = k.key, found = true;
    if (!found && t.size() == 1) {
        char c = t[0];
        bool shift = false;
        // With Ctrl or Alt the letter's case is ignored, so "Ctrl-X" equals "Ctrl-x" and adds no
        // shift; without them "Y" brings the shift flag and "y" does not.
        if (mods & (SHIFT_FLAG_CTRL | SHIFT_FLAG_ALT)) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (c > 32 && c < 127 && pc_key_for_char(c, &key, &shift)) {
            found = true;
            if (shift) flags |= SHIFT_FLAG_LEFT_SHIFT;
        }
    }
    if (!found) return false;
    step->flags = flags;
    // The word depends on the modifiers, so it is worked out only after a shifted character has
    // added its flag.
    return pc_key_word(key, flags, &step->word);
}

// The stored message is never empty, which is how next knows that the reader has failed.
KeyScriptReader::Result KeyScriptReader::fail(const std::string& what, std::string* error) {
    failed_ = "key script line " + std::to_string(line_) + ": " + what;
    *error = failed_;
    return Result::error;
}

// The next character of a quoted text as a key step; Result::end when the text is closed. A
// text not closed on its line is "unterminated" whatever it holds; otherwise the first
// character no key types is named once the text is closed.
KeyScriptReader::Result KeyScriptReader::quoted_char(ScriptStep* step, std::string* error) {
    std::string bad;
    for (;;) {
        // A newline read here has not been counted in line_ yet, so the error names the line the
        // text began on.
        int c = get();
        // Only \" and \\ are escapes, so that a DOS path types as it is written.
        if (c == '\\' && (peek() == '"' || peek() == '\\')) c = get();
        else if (c == '"') {
            in_quote_ = false;
            if (!bad.empty()) return fail("no key types the character '" + bad + "' in quoted text", error);
            return Result::end;
        }
        if (c == std::char_traits<char>::eof() || c == '\n') return fail("unterminated quoted text", error);
        // After a bad character the rest is only scanned for the closing quote, since a missing
        // quote takes precedence in the message.
        if (!bad.empty()) continue;
        char t = char(c);
        PcKey key;
        bool shift = false;
        if (!pc_key_for_char(t, &key, &shift)) {
            bad = std::string(1, t);
            continue;
        }
        *step = ScriptStep{};
        step->token = std::string(1, t);
        step->flags = uint8_t(SHIFT_FLAG_NUM_LOCK | (shift ? SHIFT_FLAG_LEFT_SHIFT : 0));
        pc_key_word(key, step->flags, &step->word);
        return Result::step;
    }
}

// Reads up to the next white space, so a quote inside a token is an ordinary character of it.
KeyScriptReader::Result KeyScriptReader::token(ScriptStep* step, std::string* error) {
    std::string text;
    bool too_long = false;
    for (int c = peek(); c != std::char_traits<char>::eof() && !std::isspace(c); c = peek()) {
        get();
        // Excess characters are still consumed but not stored, so memory stays bounded and the
        // reader ends up past the whole token.
        if (text.size() < KEY_SCRIPT_TOKEN_MAX) text += char(c);
        else too_long = true;
    }
    if (too_long) return fail("a token of more than " + std::to_string(KEY_SCRIPT_TOKEN_MAX) + " characters: '" +
                                  text.substr(0, 40) + "...'",
                              error);
    *step = ScriptStep{};
    if (text.rfind("snap:", 0) == 0) {
        if (text.size() == 5) return fail("snap: needs a file name", error);
        step->kind = ScriptStep::Kind::snap;
        step->file = text.substr(5);
        step->token = text;
        return Result::step;
    }
    if (!parse_key_token(text, step)) return fail("unknown key '" + text + "'", error);
    return Result::step;
}

KeyScriptReader::Result KeyScriptReader::next(ScriptStep* step, std::string* error) {
    if (!failed_.empty()) {
        *error = failed_;
        return Result::error;
    }
    for (;;) {
        if (in_quote_) {
            Result r = quoted_char(step, error);
            if (r != Result::end) return r;
            continue;
        }
        int c = peek();
        if (c == std::char_traits<char>::eof()) return Result::end;
        if (c == '\n') {
            get();
            ++line_;
            line_blank_ = true;
            continue;
        }
        if (std::isspace(c)) {
            get();
            // A form feed or vertical tab counts as content, so a # after one is read as a key and
            // not as a comment.
            if (c != ' ' && c != '\t' && c != '\r') line_blank_ = false;
            continue;
        }
        // A comment: '#' where a line's first token starts.
        if (c == '#' && line_blank_) {
            while (peek() != std::char_traits<char>::eof() && peek() != '\n') get();
            continue;
        }
        // From here to the end of the line a # is a key token, also right after a closing quote.
        line_blank_ = false;
        if (c == '"') {
            get();
            in_quote_ = true;
            continue;
        }
        return token(step, error);
    }
}

// Appends to steps without clearing it; after an error the steps before the bad token remain
// there.
bool parse_key_script(const std::string& text, std::vector<ScriptStep>* steps, std::string* error) {
    std::istringstream in(text);
    KeyScriptReader reader(in);
    ScriptStep step;
    for (;;) {
        switch (reader.next(&step, error)) {
            case KeyScriptReader::Result::step: steps->push_back(step); break;
            case KeyScriptReader::Result::end: return true;
            case KeyScriptReader::Result::error: return false;
        }
    }
}

// Consumes the stream, so the caller has to rewind or reopen it before playing the same script.
bool check_key_script(std::istream& in, std::string* error) {
    KeyScriptReader reader(in);
    ScriptStep step;
    for (;;) {
        switch (reader.next(&step, error)) {
            case KeyScriptReader::Result::step: break;
            case KeyScriptReader::Result::end: return true;
            case KeyScriptReader::Result::error: return false;
        }
    }
}
