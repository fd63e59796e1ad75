// libFuzzer target: both line editors, with both Hangul automata, the symbol picker and the
// keyboard macros, fed any keys, one edit after another. After every edit the screen must be
// as before it (every window closed and what it covered given back), the attribute stack and
// the input mode as before; an accepted text must fit the caller's buffer of max + 1 bytes and
// the maximum, and in the Hangul editor never end in half a two-byte character; a cancelled
// edit must leave the buffer unchanged.
//
// Input: per edit, a settings byte (bit 0 the file-name editor, bit 1 the two-set layout, bit
// 2 Hangul input, bits 3-4 the prompt), max, the initial text's length and bytes; then keys
// (fuzz_support.h) until the edit ends.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "hangul/line_editor.h"
#include "keyboard/input_mode.h"
#include "keyboard/keys.h"
#include "screen/attr_stack.h"
#include "screen/driver_calls.h"
#include "screen/johab.h"
#include "screen/text.h"
#include "screen/windows.h"
#include "support/machine.h"

namespace {

constexpr auto NAME_PROMPT = to_johab("사용하실 자형의 이름을 써주세요.");
const char* const PROMPTS[4] = {NAME_PROMPT.c_str(), "Font file name:", "", nullptr};
const std::string LONG_PROMPT(90, 'P');

FUZZ_ORACLE bool whole_characters(const char* s) {
    size_t n = std::strlen(s), i = 0;
    while (i < n) i += static_cast<unsigned char>(s[i]) >= 0x80 ? 2 : 1;
    return i == n;
}

// One edit; false when the keys ran out in it.
bool one_edit(FuzzInput& in) {
    uint8_t settings = in.byte();
    uint16_t max = uint16_t(1 + in.byte() % 255);
    size_t length = std::min<size_t>(in.byte(), max);
    std::string initial = in.bytes(length);
    for (char& c : initial)
        if (c == 0) c = 'a';
    const bool file_editor = settings & 1;
    keyboard_layout = (settings & 2) ? 2 : 3;
    hangul_mode = (settings >> 2) & 1;
    const char* prompt = PROMPTS[(settings >> 3) & 3];
    if (!prompt) prompt = LONG_PROMPT.c_str();

    std::vector<char> buffer(size_t(max) + 1);
    std::memcpy(buffer.data(), initial.c_str(), initial.size() + 1);
    const std::vector<char> before_text = buffer;
    const std::vector<uint8_t> before_screen = screen_copy();
    const uint16_t mode = hangul_mode, attribute = drv_attribute;
    uint16_t result;
    try {
        result = file_editor ? edit_file_name(prompt, buffer.data(), max) : edit_hangul_line(prompt, buffer.data(), max);
    } catch (const FuzzKeysEnded&) {
        return false;
    }
    fuzz_check(result == 0 || result == 1, "a 0/1 result");
    fuzz_check(screen_copy() == before_screen, "the screen as before the edit");
    fuzz_check(window_area_used == 0 && window_top.is_null(), "every window closed");
    fuzz_check(attr_stack_top == 0 && drv_attribute == attribute, "the attribute as before");
    // (A macro whose playback ends during a file-name edit gives the input mode back as it was
    // when the playback began, as every playback does.)
    if (!file_editor) fuzz_check(hangul_mode == mode, "the input mode as before");
    if (result == 1) {
        fuzz_check(std::memchr(buffer.data(), 0, buffer.size()) != nullptr, "a terminated text");
        fuzz_check(std::strlen(buffer.data()) <= max, "no longer than the maximum");
        if (!file_editor) fuzz_check(whole_characters(buffer.data()), "no half character at the end");
    } else {
        fuzz_check(buffer == before_text, "a cancelled edit leaves the text");
    }
    return true;
}

std::string edit_seed(uint8_t settings, uint8_t max, const std::string& initial, const std::string& keys) {
    return std::string{char(settings), char(max - 1), char(initial.size())} + initial + fuzz_keys(keys);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string han = to_johab("한글").c_str();
    fuzz_write_seeds_if_asked({
        edit_seed(4, 12, "", "m f s k g w Enter") + edit_seed(6, 12, "", "g k s r m f Enter"),
        edit_seed(4, 12, han, "Right F4 PgDn Right Space Space Enter Backspace F9 Enter"),
        edit_seed(4, 40, "", "Shift-Ctrl-A m f s Shift-Space a Shift-Ctrl-A Enter") +
            edit_seed(4, 40, "", "Shift-Alt-A Home Del Ctrl-Y Enter"),
        edit_seed(1, 79, "*.KOR", "Home Right x Ctrl-Left Ctrl-Right End Backspace Enter"),
        edit_seed(12, 255, std::string(254, 'a') + "\xB0", "Del End Left Del Enter"),
        edit_seed(20, 5, "abc", "Space Shift-Space j v f Esc") + edit_seed(28, 12, "", "F2"),
    });
    fuzz_work_directory(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    reset_machine();
    start_test_screen();
    put_text(0, 0, "The screen under the editor's window");
    fuzz_feed_keys(&in, 2000);
    while (!in.empty() && one_edit(in)) {
    }
    return 0;
}
