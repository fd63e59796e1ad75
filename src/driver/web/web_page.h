// What the web back end asks of the page around it (src/driver/web/page/vekfont-page.js):
// its key events, its canvas, its speaker and its browser storage. The calls marked "waits"
// suspend the program through Asyncify until the page answers; the browser runs meanwhile.
#pragma once

#include <cstdint>
#include <string>

#include "driver/web/web_keyboard.h"

// The next key event the page queued, or false when none waits. A focus change comes as an
// event of its own (focus_lost).
struct PageEvent {
    WebKeyEvent key;
    bool focus_lost = false;
};
bool page_take_event(PageEvent* event);

// Waits: until the page queues an event or ms milliseconds have passed; with
// PAGE_WAIT_FOR_EVENT, until an event alone.
constexpr uint32_t PAGE_WAIT_FOR_EVENT = UINT32_MAX;
void page_wait(uint32_t ms);

// The graphics screen: shown (sized to the framebuffer) or given back to the text console.
void page_show_screen(bool open, int width, int height);
// Draws count rectangles of the picture: places holds x, y, width and height of each, pixels
// their pixels one rectangle after the other, four bytes each (red, green, blue, alpha).
void page_present(const uint32_t* pixels, const int32_t* places, int count);
// Waits: until the browser has shown what was drawn (a frame in the middle of a long burst of
// keys, which the browser would otherwise show only after the burst).
void page_show_frame();

// Queues a square wave of the frequency for the milliseconds behind the tones already queued,
// or leaves it out when it would start too late; returns at once.
void page_tone(uint16_t frequency_hz, uint16_t duration_ms);

// True when drive C: has changes browser storage does not have yet.
bool page_storage_behind();
// Waits: stores them (a failure is shown on the page).
void page_storage_settle();
