#include "platform/far_memory.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

#include "platform/dos_files.h"
#include "platform/settings.h"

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

// The whole text as a number of bytes up to FAR_DEFAULT_SIZE: decimal digits, or hexadecimal
// ones after 0x; nothing else before, between or after them ("1e5" is no number here).
bool parse_memory_size(const char* text, uint32_t* value) {
    int base = 10;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    if (!*text) return false;
    uint64_t v = 0;
    for (; *text; ++text) {
        unsigned char c = static_cast<unsigned char>(*text);
        int digit = std::isdigit(c) ? c - '0' : base == 16 && std::isxdigit(c) ? std::tolower(c) - 'a' + 10 : -1;
        if (digit < 0) return false;
        v = v * uint64_t(base) + uint64_t(digit);
        if (v > FAR_DEFAULT_SIZE) return false;
    }
    *value = uint32_t(v);
    return true;
}

// 589824 as "589,824", as the program's other messages write their figures.
std::string with_commas(uint32_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// A malformed setting is named on stderr and the default stands, as the other settings of the
// substitute PC do (VEK_DRIVES).
void configure_from_environment(Arena& a) {
    if (a.configured) return;
    a.configured = true;
    if (const char* text = std::getenv("VEK_CONV_MEMORY")) {
        uint32_t value = 0;
        if (parse_memory_size(text, &value))
            a.heap_size = value;
        else
            say_about_setting("vekfont: VEK_CONV_MEMORY='" + std::string(text) + "' is not a number of bytes from 0 to " +
                              with_commas(FAR_DEFAULT_SIZE) + " (decimal, or hexadecimal after 0x); ignored, the " +
                              "program has " + with_commas(FAR_DEFAULT_SIZE) + " bytes");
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
