// libFuzzer target: the key-script reader on any text, given whole and through a stream that
// delivers it in chunks of any sizes. It must read exactly what the one-pass parser it replaced
// read (kept below as the reference), with the same error at the same line.
//
// Input: byte 0 = the chunk pattern, then the script.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "driver/headless/key_script.h"
#include "fuzz/fuzz_support.h"
#include "platform/bios.h"
#include "platform/pc_keyboard.h"

namespace {

// The whole-text parser the stream reader replaced.
FUZZ_ORACLE bool reference_parse(const std::string& text, std::vector<ScriptStep>* steps, std::string* error) {
    // Each pass of the loop skips one blank or comment, or reads one token or quoted text. The
    // first error ends the parse, and steps already pushed stay in the vector.
    size_t i = 0;
    int line = 1;
    // Uses the line count at the moment of failure. Quoted text cannot span lines, so its errors
    // name the line of the opening quote.
    auto fail = [&](const std::string& what) {
        *error = "key script line " + std::to_string(line) + ": " + what;
        return false;
    };
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            ++line, ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        // A # opens a comment only as the first character of its line after spaces, tabs or
        // carriage returns; in "Down # x" it is read as a token.
        size_t line_start = text.rfind('\n', i);
        line_start = line_start == std::string::npos ? 0 : line_start + 1;
        if (c == '#' && text.find_first_not_of(" \t\r", line_start) == i) {
            while (i < text.size() && text[i] != '\n') ++i;
            // The newline is left for the top of the loop, which counts it.
            continue;
        }
        if (c == '"') {
            size_t j = i + 1;
            std::string typed;
            while (j < text.size() && text[j] != '"') {
                // A backslash escapes only a quote or another backslash; before anything else it
                // is typed as it stands. The character after an escape is never a newline, so the
                // next check still catches every line end.
                if (text[j] == '\\' && j + 1 < text.size() && (text[j + 1] == '"' || text[j + 1] == '\\')) ++j;
                if (text[j] == '\n') return fail("unterminated quoted text");
                typed += text[j++];
            }
            if (j >= text.size()) return fail("unterminated quoted text");
            // Every character becomes a step of its own, with Num Lock on and Shift added where
            // the key needs it.
            for (char t : typed) {
                PcKey key;
                bool shift = false;
                ScriptStep s;
                s.token = std::string(1, t);
                if (!pc_key_for_char(t, &key, &shift))
                    return fail("no key types the character '" + std::string(1, t) + "' in quoted text");
                s.flags = uint8_t(SHIFT_FLAG_NUM_LOCK | (shift ? SHIFT_FLAG_LEFT_SHIFT : 0));
                pc_key_word(key, s.flags, &s.word);
                steps->push_back(s);
            }
            // Reading goes on right behind the closing quote, so "ab"Enter is two typed characters
            // and then the token Enter, with no blank needed.
            i = j + 1;
            continue;
        }
        size_t j = i;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
        std::string token = text.substr(i, j - i);
        i = j;
        ScriptStep s;
        if (token.rfind("snap:", 0) == 0) {
            if (token.size() == 5) return fail("snap: needs a file name");
            s.kind = ScriptStep::Kind::snap;
            s.file = token.substr(5);
            s.token = token;
        } else if (token.rfind("idle:", 0) == 0) {
            // 1 to 3600 whole seconds, at most four digits.
            uint32_t seconds = 0;
            // Any non-digit sets the count to 0, which is refused below. The count includes
            // leading zeros: 0007 gives 7000 ms, 00007 is refused.
            size_t digits = token.size() - 5;
            for (size_t k = 5; k < token.size(); ++k) {
                if (token[k] < '0' || token[k] > '9') digits = 0;
                else seconds = seconds * 10 + uint32_t(token[k] - '0');
                // The cap keeps a long row of digits from overflowing: the largest value before it
                // is applied again is 100000 * 10 + 9.
                if (seconds > 100000) seconds = 100000;
            }
            if (digits == 0 || digits > 4 || seconds < 1 || seconds > 3600)
                return fail("idle: takes whole seconds from 1 to 3600: '" + token + "'");
            s.kind = ScriptStep::Kind::idle;
            s.idle_ms = seconds * 1000;
            s.token = token;
        } else if (!parse_key_token(token, &s)) {
            return fail("unknown key '" + token + "'");
        }
        steps->push_back(s);
    }
    return true;
}

// Hands out the text in chunks of 1 ... 16 bytes, sizes following the pattern byte.
class ChunkedBuffer : public std::streambuf {
public:
    // Only a reference is kept, so the text must outlive the buffer.
    ChunkedBuffer(const std::string& text, uint8_t pattern) : text_(text), pattern_(pattern) {}

protected:
    int_type underflow() override {
        if (pos_ >= text_.size()) return traits_type::eof();
        // Pattern 1 becomes 36 and gives 36 % 16 + 1 = 5 bytes, then 27 and 12 bytes. The sizes
        // depend on the input alone, so a finding can be repeated.
        pattern_ = uint8_t(pattern_ * 29 + 7);
        size_t n = std::min<size_t>(size_t(pattern_ % 16) + 1, text_.size() - pos_);
        char* p = const_cast<char*>(text_.data()) + pos_;
        // The get area points into the text itself and starts at the new chunk, so a reader cannot
        // step back over a chunk's border.
        setg(p, p, p + n);
        pos_ += n;
        return traits_type::to_int_type(*p);
    }

private:
    const std::string& text_;
    uint8_t pattern_;
    size_t pos_ = 0;
};

FUZZ_ORACLE bool same(const std::vector<ScriptStep>& a, const std::vector<ScriptStep>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].word != b[i].word || a[i].flags != b[i].flags || a[i].file != b[i].file ||
            a[i].idle_ms != b[i].idle_ms || a[i].token != b[i].token)
            return false;
    return true;
}

// Counts unbroken runs of non-blank characters anywhere, in comments and quoted text too. A run of
// exactly n is still allowed.
FUZZ_ORACLE bool has_token_longer_than(const std::string& text, size_t n) {
    size_t run = 0;
    for (char c : text) {
        run = std::isspace(static_cast<unsigned char>(c)) ? 0 : run + 1;
        if (run > n) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The pattern byte is a string of its own because in a single literal "\x07Down" the D would
    // be taken as another hex digit.
    fuzz_write_seeds_if_asked({
        std::string("\x01") + "# typed below\n\"Hi 1!\" snap:a.png\n  Enter",
        std::string("\x02") + "Ins idle:10 idle:0007 Esc",
        std::string("\x03") + "idle:3601 idle:0 idle:x",
        std::string("\x07") + "Down\nF11",
        std::string("\x03") + "\"open \\\" \\\\ x\" Shift-Ctrl-A Alt-KP233 KP/ Hangul\r\n\t# not a comment\n#comment",
        std::string("\x05") + "snap: Ctrl-1 \"\xe9\" \"a\\\nb\" Shift-Alt-Esc \"ab\"Enter",
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    uint8_t pattern = in.byte();
    std::string text = in.rest();

    std::vector<ScriptStep> whole;
    std::string whole_error;
    bool whole_ok = parse_key_script(text, &whole, &whole_error);

    std::vector<ScriptStep> chunked;
    std::string chunked_error;
    ChunkedBuffer buffer(text, pattern);
    std::istream stream(&buffer);
    KeyScriptReader reader(stream);
    bool chunked_ok = true;
    for (ScriptStep step;;) {
        KeyScriptReader::Result r = reader.next(&step, &chunked_error);
        if (r == KeyScriptReader::Result::end) break;
        if (r == KeyScriptReader::Result::error) {
            chunked_ok = false;
            // A reader that has failed must stay failed: the next call has to give the same error,
            // not go on with the text behind it.
            std::string again;
            fuzz_check(reader.next(&step, &again) == KeyScriptReader::Result::error && again == chunked_error,
                       "an error is reported again");
            break;
        }
        chunked.push_back(step);
    }
    fuzz_check(whole_ok == chunked_ok && whole_error == chunked_error, "chunks read like the whole text");
    // Steps are compared only after a success; how many are handed over before an error is not
    // part of the check.
    fuzz_check(!whole_ok || same(whole, chunked), "the same steps in chunks");

    std::istringstream check_stream(text);
    std::string check_error;
    fuzz_check(check_key_script(check_stream, &check_error) == whole_ok && check_error == whole_error,
               "the check agrees with the reading");

    // The reference knows no length limit and could accept such a text, so the comparison with it
    // is left out here.
    if (has_token_longer_than(text, KEY_SCRIPT_TOKEN_MAX)) {
        fuzz_check(!whole_ok, "an over-long token is refused");
        return 0;
    }
    std::vector<ScriptStep> reference;
    std::string reference_error;
    bool reference_ok = reference_parse(text, &reference, &reference_error);
    fuzz_check(reference_ok == whole_ok && reference_error == whole_error, "the same verdict as the reference");
    fuzz_check(!whole_ok || same(reference, whole), "the same steps as the reference");
    return 0;
}
