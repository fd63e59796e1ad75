#include "platform/far_memory.h"

#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>

#include "platform/dos_files.h"

namespace {

// One megabyte plus the 64 KiB that segment:offset can reach beyond it.
constexpr uint32_t ARENA_SIZE = 0x110000;

// The memory itself is zero-initialised static storage: reaching it needs no initialisation
// check on every access, and pages the program never touches take no room.
alignas(16) uint8_t arena_bytes[ARENA_SIZE];

struct Arena {
    uint32_t heap_size = FAR_DEFAULT_SIZE;
    bool configured = false;
    std::map<uint32_t, uint32_t> used;  // linear start -> size (rounded to 4)
};

Arena& arena() {
    static Arena a;
    return a;
}

void configure_from_environment(Arena& a) {
    if (a.configured) return;
    a.configured = true;
    if (const char* text = std::getenv("VEK_CONV_MEMORY")) {
        char* end = nullptr;
        unsigned long value = std::strtoul(text, &end, 0);
        if (end != text && value <= FAR_DEFAULT_SIZE) a.heap_size = uint32_t(value);
    }
}

}  // namespace

FarPtr FarPtr::from_linear(uint32_t lin) {
    return FarPtr{uint16_t(lin & 15), uint16_t(lin >> 4)};
}

FarPtr FarPtr::advanced(uint32_t n) const { return from_linear(linear() + n); }

void far_memory_reset(uint32_t heap_size) {
    Arena& a = arena();
    // memset, not a loop: fuzz targets reset the machine on every run, in an instrumented build.
    std::memset(arena_bytes, 0, ARENA_SIZE);
    a.used.clear();
    a.heap_size = heap_size > FAR_DEFAULT_SIZE ? FAR_DEFAULT_SIZE : heap_size;
    a.configured = true;
}

FarPtr far_alloc(uint32_t size) {
    Arena& a = arena();
    configure_from_environment(a);
    if (size == 0) size = 1;
    uint32_t need = (size + 3) & ~3u;
    uint32_t limit = FAR_HEAP_BASE + a.heap_size;
    uint32_t candidate = FAR_HEAP_BASE;
    for (auto [start, length] : a.used) {
        if (candidate + need <= start) break;
        candidate = start + length;
    }
    if (candidate + need > limit) {
        // As the DOS allocator reports it, so that a caller can show why a load failed.
        dos_errno = ENOMEM;
        return FarPtr{};
    }
    a.used[candidate] = need;
    return FarPtr::from_linear(candidate);
}

void far_free(FarPtr block) { arena().used.erase(block.linear()); }

uint32_t far_largest_free() {
    Arena& a = arena();
    configure_from_environment(a);
    uint32_t limit = FAR_HEAP_BASE + a.heap_size;
    uint32_t best = 0, cursor = FAR_HEAP_BASE;
    for (auto [start, length] : a.used) {
        if (start > cursor && start - cursor > best) best = start - cursor;
        cursor = start + length;
    }
    if (limit > cursor && limit - cursor > best) best = limit - cursor;
    return best;
}

uint8_t* far_bytes(FarPtr p, uint32_t len) {
    uint32_t lin = p.linear();
    if (lin > ARENA_SIZE || len > ARENA_SIZE - lin) return nullptr;
    return arena_bytes + lin;
}

uint16_t far_read16(FarPtr p) {
    const uint8_t* b = far_bytes(p, 2);
    return b ? uint16_t(b[0] | (b[1] << 8)) : 0;
}

void far_write16(FarPtr p, uint16_t value) {
    if (uint8_t* b = far_bytes(p, 2)) {
        b[0] = uint8_t(value & 0xFF);
        b[1] = uint8_t(value >> 8);
    }
}

FarPtr far_read_ptr(FarPtr p) {
    if (const uint8_t* b = far_bytes(p, 4))
        return FarPtr{uint16_t(b[0] | (b[1] << 8)), uint16_t(b[2] | (b[3] << 8))};
    return FarPtr{far_read16(p), far_read16(p.advanced(2))};
}

void far_write_ptr(FarPtr p, FarPtr value) {
    far_write16(p, value.offset);
    far_write16(p.advanced(2), value.segment);
}
