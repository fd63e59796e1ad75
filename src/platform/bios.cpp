#include "platform/bios.h"

#include <chrono>
#include <thread>

namespace {

// The real BIOS buffer holds 15 key words; ours is a little more generous.
constexpr int BUFFER_SLOTS = 32;

struct Bios {
    uint16_t buffer[BUFFER_SLOTS] = {};
    int head = 0;
    int count = 0;
    uint8_t flags = SHIFT_FLAG_NUM_LOCK;
    uint16_t equipment = 0x0001 | (1u << 6);  // two floppy drives, as most PCs of the time
    BiosInputSource* source = nullptr;
    uint32_t (*tick_override)() = nullptr;
    // Since the last wait began: the program read the tick count or took a key (at power-on
    // nothing is known of it, so the first wait wants a tick).
    bool looked = true;
    // It took a key and has not looked at the empty buffer since.
    bool key_just_taken = false;
    // The tick it named after its last read of the tick count, if any.
    bool named = false;
    uint32_t named_tick = 0;
    // What the wait running now (or the last one) may sleep until.
    bool in_wait = false;
    bool wanted = true;
    uint32_t wanted_tick = 0;
};

Bios& bios() {
    static Bios b;
    return b;
}

const auto boot_time = std::chrono::steady_clock::now();

uint32_t clock_ticks() {
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                    boot_time)
                  .count();
    // The PIT runs at 1,193,182 Hz and the BIOS counts every 65,536th period.
    return uint32_t((uint64_t(us) * 1193182u) / (65536ull * 1000000ull));
}

uint32_t now_ticks() {
    Bios& b = bios();
    return b.tick_override ? b.tick_override() : clock_ticks();
}

uint64_t clock_us() {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - boot_time).count());
}

// Milliseconds (rounded up) until the clock's count reaches tick; 0 once it has.
uint32_t ms_until(uint32_t tick) {
    uint64_t us = clock_us();
    uint32_t now = clock_ticks();
    if (int32_t(tick - now) <= 0) return 0;
    uint64_t next = uint64_t(now) + uint32_t(tick - now);
    // First microsecond at which the count reaches next (the inverse of clock_ticks).
    uint64_t at = (next * 65536ull * 1000000ull + 1193181u) / 1193182u;
    return at > us ? uint32_t((at - us + 999) / 1000) : 0;
}

// The source waits; what the program did since the last wait says what it may sleep until.
void wait_for_source() {
    Bios& b = bios();
    b.wanted = b.looked;
    b.wanted_tick = b.named ? b.named_tick : now_ticks() + 1;
    b.looked = false;
    b.named = false;
    b.in_wait = true;
    if (b.source)
        b.source->wait_for_input();
    else
        bios_wait_next_tick();
    b.in_wait = false;
}

// The program looks again while still at work on the key it took: only what is pending.
void take_pending() {
    Bios& b = bios();
    b.key_just_taken = false;
    b.in_wait = true;
    if (b.source) b.source->deliver_pending();
    b.in_wait = false;
}

}  // namespace

void bios_set_input_source(BiosInputSource* source) { bios().source = source; }
BiosInputSource* bios_input_source() { return bios().source; }

bool bios_key_peek(uint16_t* word) {
    Bios& b = bios();
    if (b.count == 0) {
        if (b.key_just_taken)
            take_pending();
        else
            wait_for_source();
    }
    if (b.count == 0) return false;
    if (word) *word = b.buffer[b.head];
    return true;
}

uint16_t bios_key_read() {
    Bios& b = bios();
    while (!bios_key_peek(nullptr)) {
    }
    uint16_t word = b.buffer[b.head];
    b.head = (b.head + 1) % BUFFER_SLOTS;
    --b.count;
    b.looked = true;
    b.named = false;
    b.key_just_taken = true;
    return word;
}

void bios_key_push(uint16_t word) {
    Bios& b = bios();
    if (b.count == BUFFER_SLOTS) return;
    b.buffer[(b.head + b.count) % BUFFER_SLOTS] = word;
    ++b.count;
}

bool bios_key_buffer_full() { return bios().count == BUFFER_SLOTS; }

void bios_key_buffer_clear() {
    bios().head = 0;
    bios().count = 0;
    bios().looked = true;
}

uint8_t bios_shift_flags() { return bios().flags; }
void bios_set_shift_flags(uint8_t flags) { bios().flags = flags; }

uint32_t bios_ticks() {
    Bios& b = bios();
    if (!b.in_wait) {
        b.looked = true;
        b.named = false;
    }
    return now_ticks();
}

void bios_next_tick_wanted(uint32_t tick) {
    Bios& b = bios();
    b.named = true;
    b.named_tick = tick;
}

bool bios_wanted_tick(uint32_t* tick) {
    const Bios& b = bios();
    if (b.wanted && tick) *tick = b.wanted_tick;
    return b.wanted;
}

uint32_t bios_ms_until_wanted_tick() {
    const Bios& b = bios();
    if (b.tick_override) return 0;
    return b.wanted ? ms_until(b.wanted_tick) : BIOS_NO_TICK_WANTED;
}

void bios_wait_next_tick() {
    Bios& b = bios();
    if (b.tick_override) return;
    uint32_t now = clock_ticks();
    while (clock_ticks() == now) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

uint32_t bios_ms_until_next_tick() {
    if (bios().tick_override) return 0;
    return ms_until(clock_ticks() + 1);
}

void bios_set_tick_override(uint32_t (*ticks)()) { bios().tick_override = ticks; }

uint16_t bios_equipment_word() { return bios().equipment; }
void bios_set_equipment_word(uint16_t word) { bios().equipment = word; }

void bios_reset() {
    Bios& b = bios();
    b.head = 0;
    b.count = 0;
    b.flags = SHIFT_FLAG_NUM_LOCK;
    b.equipment = 0x0001 | (1u << 6);
    b.source = nullptr;
    b.tick_override = nullptr;
    b.looked = true;
    b.named = false;
    b.key_just_taken = false;
    b.in_wait = false;
    b.wanted = true;
}
