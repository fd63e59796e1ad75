/*
 * Carries the driver's requests from the compiled program to JavaScript in the page and brings key
 * events back. An event crosses as a key name plus one integer of flag bits, which is unpacked
 * here into a PageEvent; pictures cross as addresses in the program's memory. The waits await a
 * promise, so the program is suspended until it settles, while the other calls return directly.
 */
#include "driver/web/web_page.h"

#include <emscripten.h>

#include "driver/physical_keys.h"

// Each call hands over to Module.vekPage, the page's side of the driver.

namespace {

// The page sets these same bits, so both sides must change together. The top bit stays clear,
// which keeps every event's value apart from the -1 for an empty queue.
enum : uint32_t {
    EVENT_DOWN = 1u << 0,
    EVENT_REPEAT = 1u << 1,
    EVENT_HANGUL = 1u << 2,
    EVENT_SHIFT = 1u << 3,
    EVENT_CTRL = 1u << 4,
    EVENT_ALT = 1u << 5,
    EVENT_CAPS_LOCK = 1u << 6,
    EVENT_SCROLL_LOCK = 1u << 7,
    EVENT_KEYPAD_TELLS = 1u << 8,
    EVENT_KEYPAD_DIGIT = 1u << 9,
    EVENT_FOCUS_LOST = 1u << 10,
};

}  // namespace

// Writes the event's KeyboardEvent.code into code and returns its bits, or -1 when no event
// waits.
EM_JS(int, vek_page_take_event, (char* code, int capacity), {
    var event = Module.vekPage.takeEvent();
    if (!event) return -1;
    stringToUTF8(event.code, code, capacity);
    return event.bits;
});
EM_ASYNC_JS(void, vek_page_wait, (int ms), { await Module.vekPage.wait(ms); });
EM_JS(void, vek_page_show_screen, (int open, int width, int height), {
    Module.vekPage.showScreen(open != 0, width, height);
});
// HEAP32 counts in 4-byte units, hence the shift of the address. An 8 by 16 rectangle adds 512
// bytes to size. Both arrays are views, not copies, and the back end frees or refills the memory
// after the call.
EM_JS(void, vek_page_present, (const void* pixels, const void* places, int count), {
    var rects = HEAP32.subarray(places >> 2, (places >> 2) + count * 4);
    var size = 0;
    for (var i = 0; i < rects.length; i += 4) size += rects[i + 2] * rects[i + 3] * 4;
    Module.vekPage.present(HEAPU8.subarray(pixels, pixels + size), rects);
});
EM_ASYNC_JS(void, vek_page_show_frame, (), { await Module.vekPage.showFrame(); });
EM_JS(void, vek_page_tone, (int frequency, int ms), { Module.vekPage.tone(frequency, ms); });
EM_JS(int, vek_page_storage_behind, (), { return Module.vekPage.storageBehind() ? 1 : 0; });
EM_ASYNC_JS(void, vek_page_storage_settle, (), { await Module.vekPage.storageSettle(); });

bool page_take_event(PageEvent* event) {
    char code[32] = {};
    int got = vek_page_take_event(code, int(sizeof code));
    if (got < 0) return false;
    uint32_t bits = uint32_t(got);
    *event = PageEvent{};
    event->focus_lost = bits & EVENT_FOCUS_LOST;
    WebKeyEvent& k = event->key;
    usage_of_code_name(code, &k.usage);
    k.down = bits & EVENT_DOWN;
    k.repeat = bits & EVENT_REPEAT;
    k.hangul = bits & EVENT_HANGUL;
    k.shift = bits & EVENT_SHIFT;
    k.ctrl = bits & EVENT_CTRL;
    k.alt = bits & EVENT_ALT;
    k.caps_lock = bits & EVENT_CAPS_LOCK;
    k.scroll_lock = bits & EVENT_SCROLL_LOCK;
    // Two bits carry three states: 0x101 gives 0 (cursor key), 0x301 gives 1 (digit), and without
    // the first bit the -1 from the reset above stays.
    if (bits & EVENT_KEYPAD_TELLS) k.keypad_types_digit = (bits & EVENT_KEYPAD_DIGIT) ? 1 : 0;
    return true;
}

// The page's side takes a signed number, so the endless wait is passed as -1.
void page_wait(uint32_t ms) { vek_page_wait(ms == PAGE_WAIT_FOR_EVENT ? -1 : int(ms)); }
void page_show_screen(bool open, int width, int height) { vek_page_show_screen(open ? 1 : 0, width, height); }
void page_present(const uint32_t* pixels, const int32_t* places, int count) { vek_page_present(pixels, places, count); }
void page_show_frame() { vek_page_show_frame(); }
void page_tone(uint16_t frequency_hz, uint16_t duration_ms) { vek_page_tone(frequency_hz, duration_ms); }
bool page_storage_behind() { return vek_page_storage_behind() != 0; }
void page_storage_settle() { vek_page_storage_settle(); }
