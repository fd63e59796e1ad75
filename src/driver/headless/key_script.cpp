/*
 * Turns script text into key, picture and idle steps, read one at a time from a stream.
 * KeyScriptReader::next skips blanks and comments, then hands over to quoted_char, which gives one
 * step per character, or to token, which passes whatever is not snap: or idle: to parse_key_token.
 * The line number and the open quote stay in the reader between calls, and its first error is
 * final. parse_key_script and check_key_script both run this reader to the end, so they refuse the
 * same scripts.
 */
#include "driver/headless/key_script.h"

#include <cctype>
#include <cstring>
#include <sstream>
#include <strings.h>

#include "platform/bios.h"
#include "platform/pc_keyboard.h"
#include "platform/pc_keys.h"

namespace {

struct NamedKey {
    const char* name;
    PcKey key;
};

constexpr PcKey plain(uint8_t scan) { return PcKey{scan, false}; }
constexpr PcKey grey(uint8_t scan) { return PcKey{scan, true}; }

constexpr NamedKey NAMED_KEYS[] = {
    {"Enter", plain(PC_SCAN_RETURN)}, {"Esc", plain(PC_SCAN_ESC)}, {"Tab", plain(PC_SCAN_TAB)},
    {"Space", plain(PC_SCAN_SPACE)}, {"Backspace", plain(PC_SCAN_BACKSPACE)}, {"Up", grey(PC_SCAN_UP)},
    {"Down", grey(PC_SCAN_DOWN)}, {"Left", grey(PC_SCAN_LEFT)}, {"Right", grey(PC_SCAN_RIGHT)},
    {"Home", grey(PC_SCAN_HOME)}, {"End", grey(PC_SCAN_END)}, {"PgUp", grey(PC_SCAN_PGUP)},
    {"PgDn", grey(PC_SCAN_PGDN)}, {"Ins", grey(PC_SCAN_INSERT)}, {"Del", grey(PC_SCAN_DELETE)},
    {"F1", plain(PC_SCAN_F1)}, {"F2", plain(PC_SCAN_F2)}, {"F3", plain(PC_SCAN_F3)},
    {"F4", plain(PC_SCAN_F4)}, {"F5", plain(PC_SCAN_F5)}, {"F6", plain(PC_SCAN_F6)},
    {"F7", plain(PC_SCAN_F7)}, {"F8", plain(PC_SCAN_F8)}, {"F9", plain(PC_SCAN_F9)},
    {"F10", plain(PC_SCAN_F10)}, {"KP0", plain(PC_SCAN_KP_0)}, {"KP1", plain(PC_SCAN_KP_1)},
    {"KP2", plain(PC_SCAN_KP_2)}, {"KP3", plain(PC_SCAN_KP_3)}, {"KP4", plain(PC_SCAN_KP_4)},
    {"KP5", plain(PC_SCAN_KP_5)}, {"KP6", plain(PC_SCAN_KP_6)}, {"KP7", plain(PC_SCAN_KP_7)},
    {"KP8", plain(PC_SCAN_KP_8)}, {"KP9", plain(PC_SCAN_KP_9)}, {"KP.", plain(PC_SCAN_KP_PERIOD)},
    {"KP/", grey(PC_SCAN_SLASH)}, {"KP*", plain(PC_SCAN_KP_MULTIPLY)}, {"KP-", plain(PC_SCAN_KP_MINUS)},
    {"KP+", plain(PC_SCAN_KP_PLUS)}, {"KPEnter", grey(PC_SCAN_RETURN)},
};

// Strips prefix in any letter case, but only when something follows it: "Ctrl--" leaves "-" as the
// key, while a bare "Ctrl-" stays whole and is then refused as unknown.
bool take_prefix(std::string& t, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (t.size() > n && strncasecmp(t.c_str(), prefix, n) == 0) {
        t.erase(0, n);
        return true;
    }
    return false;
}

}  // namespace

bool parse_key_token(const std::string& token, ScriptStep* step) {
    std::string t = token;
    uint8_t mods = 0;
    // Repeats until a pass strips nothing, so modifiers may come in any order: "Alt-Shift-F1"
    // loses Alt- in the first pass and Shift- in the second.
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
        // Taken only without modifiers; "Ctrl-Hangul" matches no table name below and is refused.
        step->word = PC_WORD_SPACE;
        step->flags = flags | SHIFT_FLAG_LEFT_SHIFT;
        return true;
    }
    // Alt with keypad digits types the character of that code when Alt is let go.
    if (mods == SHIFT_FLAG_ALT && t.size() > 2 && strncasecmp(t.c_str(), "KP", 2) == 0 &&
        t.find_first_not_of("0123456789", 2) == std::string::npos) {
        unsigned value = 0;
        // Masking at each digit gives the number modulo 256 however many digits there are: KP300
        // goes 3, 30, 44.
        for (size_t i = 2; i < t.size(); ++i) value = (value * 10 + unsigned(t[i] - '0')) & 0xFF;
        step->word = uint16_t(value);
        // Alt is left out of the flags because the character arrives once Alt has been let go.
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
        // Under Ctrl or Alt a capital must not bring a Shift of its own, so Ctrl-A and Ctrl-a give
        // the same word and flags; Shift has to be written out.
        if (mods & (SHIFT_FLAG_CTRL | SHIFT_FLAG_ALT)) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (c > 32 && c < 127 && pc_key_for_char(c, &key, &shift)) {
            found = true;
            if (shift) flags |= SHIFT_FLAG_LEFT_SHIFT;
        }
    }
    if (!found) return false;
    step->flags = flags;
    // False here also makes the token unknown, although step is already partly filled; a caller
    // may use step only after true.
    return pc_key_word(key, flags, &step->word);
}

KeyScriptReader::Result KeyScriptReader::fail(const std::string& what, std::string* error) {
    // Kept as well as reported: next returns this same text on every later call and reads no
    // further.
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
        // After an escape c may itself be a quote. The closing test is the else of the escape
        // test, so that such a quote is typed and does not end the text.
        int c = get();
        // Only \" and \\ are escapes, so that a DOS path types as it is written.
        if (c == '\\' && (peek() == '"' || peek() == '\\')) c = get();
        else if (c == '"') {
            in_quote_ = false;
            if (!bad.empty()) return fail("no key types the character '" + bad + "' in quoted text", error);
            return Result::end;
        }
        if (c == std::char_traits<char>::eof() || c == '\n') return fail("unterminated quoted text", error);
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

KeyScriptReader::Result KeyScriptReader::token(ScriptStep* step, std::string* error) {
    std::string text;
    bool too_long = false;
    // Stops before the white space without taking it, so that next sees the newline and counts the
    // line. A quote inside a token is an ordinary character here.
    for (int c = peek(); c != std::char_traits<char>::eof() && !std::isspace(c); c = peek()) {
        get();
        // The rest of an overlong token is read but not stored, which bounds the memory a script
        // without blanks can take.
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
    if (text.rfind("idle:", 0) == 0) {
        // Whole seconds, 1 to 3600.
        std::string n = text.substr(5);
        // Checked before std::stoul, which throws on text without digits or on a number out of
        // range. Anything that fails becomes 0 and so meets the range error below.
        bool digits = !n.empty() && n.size() <= 4 && n.find_first_not_of("0123456789") == std::string::npos;
        uint32_t seconds = digits ? uint32_t(std::stoul(n)) : 0;
        if (seconds < 1 || seconds > 3600) return fail("idle: takes whole seconds from 1 to 3600: '" + text + "'", error);
        step->kind = ScriptStep::Kind::idle;
        step->idle_ms = seconds * 1000;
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
            // Result::end from quoted_char means the closing quote, not the script's end, so
            // reading goes on; an empty pair of quotes thus gives no step.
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
            if (c != ' ' && c != '\t' && c != '\r') line_blank_ = false;
            continue;
        }
        // A comment: '#' where a line's first token starts.
        if (c == '#' && line_blank_) {
            while (peek() != std::char_traits<char>::eof() && peek() != '\n') get();
            // The newline is left in the stream for the branch above, which counts it and makes
            // the next line blank again.
            continue;
        }
        // From here to the line's end '#' is a key like others: in "Enter #" it is typed.
        line_blank_ = false;
        if (c == '"') {
            get();
            in_quote_ = true;
            continue;
        }
        return token(step, error);
    }
}

// Appends to steps as it reads, so on false the steps before the bad token are already there.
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

// Uses up the stream and keeps just one step at a time; to play the script afterwards, the caller
// needs a fresh stream.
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
