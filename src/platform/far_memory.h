// Simulated conventional memory of the substitute PC.
//
// The program's far blocks live in one arena addressed like real-mode memory: a far pointer is
// a segment and an offset (linear address = segment * 16 + offset). Pointers handed out by
// far_alloc are normalised (offset 0 ... 15). The allocator is first fit over the conventional
// memory above the program's own image and can fail, like the DOS allocator does.
#pragma once

#include <cstddef>
#include <cstdint>

struct FarPtr {
    uint16_t offset = 0;   // stored first, as in a DOS far pointer
    uint16_t segment = 0;

    constexpr uint32_t linear() const { return (uint32_t(segment) << 4) + offset; }
    constexpr bool is_null() const { return offset == 0 && segment == 0; }
    // The pointer n bytes further on, normalised again.
    FarPtr advanced(uint32_t n) const;
    static FarPtr from_linear(uint32_t linear);
    friend constexpr bool operator==(FarPtr a, FarPtr b) { return a.linear() == b.linear(); }
};

// Lowest linear address the allocator hands out; everything below belongs to DOS and the
// program's code (idle_hook lives there).
constexpr uint32_t FAR_HEAP_BASE = 0x10000;
// 640 KiB of conventional memory less what DOS and the program occupy.
constexpr uint32_t FAR_DEFAULT_SIZE = 0xA0000 - FAR_HEAP_BASE;

// Clears the arena and sets how many bytes of conventional memory the allocator may use.
// The first call of far_alloc also reads VEK_CONV_MEMORY (bytes), so that end-to-end tests
// can make the machine small.
void far_memory_reset(uint32_t heap_size = FAR_DEFAULT_SIZE);

// First-fit allocation on 4-byte boundaries; a null pointer, with dos_errno ENOMEM, when the
// request does not fit.
FarPtr far_alloc(uint32_t size);
void far_free(FarPtr block);
// Bytes still free in the largest hole (what a DOS program would call coreleft).
uint32_t far_largest_free();

// Host view of len bytes at p, or nullptr when any of them lies outside the arena.
uint8_t* far_bytes(FarPtr p, uint32_t len);

uint16_t far_read16(FarPtr p);
void far_write16(FarPtr p, uint16_t value);
FarPtr far_read_ptr(FarPtr p);
void far_write_ptr(FarPtr p, FarPtr value);
