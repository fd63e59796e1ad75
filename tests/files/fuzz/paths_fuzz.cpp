// libFuzzer target: split_path, make_full_path, join_path, add_extensions and the DOS search
// on whatever bytes arrive. Every buffer is allocated at its exact size, so AddressSanitizer
// sees any byte written beyond it.
//
// Input: byte 0 = settings (bit 0: one floppy drive, bit 1: current drive A:, bits 2-7: the
// size of the small part buffers), then the current directory up to the first byte 0x01, then
// the typed text. The DOS search runs in a small tree of the target's own work directory, with a
// link that leads out of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <filesystem>
#include <string>

#include "files/extensions.h"
#include "fuzz/fuzz_support.h"
#include "files/paths.h"
#include "platform/bios.h"
#include "platform/dos_directory.h"
#include "platform/dos_paths.h"

namespace {

void check(bool ok) { fuzz_check(ok, "paths"); }

void make_tree() {
    namespace fs = std::filesystem;
    fs::create_directories("WORK/SUB");
    fs::create_directories("FONTS");
    for (const char* f : {"A.KOR", "WORK/B.KOR", "WORK/SUB/README", "FONTS/C.ENG"}) fuzz_write_file(f, "");
    fs::create_directory_symlink("/", "OUT");
}

// Settings byte, current directory, 0x01, typed text.
std::vector<std::string> seeds() {
    const char* texts[] = {"*.KOR", "c:\\fonts\\*.kor", "..\\*.KOR", "C:\\A\\..\\B\\*.KOR", "C:\\A\\.\\B",
                           "C:\\A\\B\\..\\..\\*.*", "C:\\..\\..\\X", "C:\\A\\..", "C:", "b:*.kor",
                           "MY FONT.KOR;kor;ENGLISH;", "A:..", "DIR\\.", "X.", "q:x", "FONTS\\..\\..\\..\\*.*",
                           "OUT\\*.*", "KOR;ENG;;A;B;C;D;E;F;G;H;I;J;K;L;M;N;O;P;Q;R;S;T;U;V;W;X;Y;Z;1;2;3"};
    std::vector<std::string> out;
    int i = 0;
    for (const char* t : texts) out.push_back(std::string(1, char(i++ * 37 % 256)) + "WORK\\SUB\x01" + t);
    return out;
}

struct Buffer {
    explicit Buffer(size_t n) : size(n), bytes(new char[n]) { std::memset(bytes.get(), 0x5A, n); }
    char* get() { return bytes.get(); }
    bool terminated() const { return std::memchr(bytes.get(), 0, size) != nullptr; }
    size_t size;
    std::unique_ptr<char[]> bytes;
};

void split_into(const char* text, size_t dir_size, size_t name_size, size_t ext_size) {
    Buffer drive(DRIVE_SIZE), dir(dir_size), name(name_size), ext(ext_size);
    split_path(text, drive.get(), dir.get(), uint16_t(dir_size), name.get(), uint16_t(name_size), ext.get(),
               uint16_t(ext_size));
    check(drive.terminated() && dir.terminated() && name.terminated() && ext.terminated());
    Buffer joined(PATH_TEXT_SIZE), small(dir_size);
    join_path(joined.get(), PATH_TEXT_SIZE, drive.get(), dir.get(), name.get(), ext.get());
    join_path(small.get(), uint16_t(dir_size), drive.get(), dir.get(), name.get(), ext.get());
    check(joined.terminated() && small.terminated());
}

char capital(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

void check_extension_list() {
    check(extension_count <= EXTENSION_SLOTS);
    for (uint16_t i = 0; i < extension_count; ++i) {
        check(std::strlen(extension_list[i]) <= 3);
        for (uint16_t j = 0; j < i; ++j) {
            const char *a = extension_list[i], *b = extension_list[j];
            size_t k = 0;
            while (a[k] && capital(a[k]) == capital(b[k])) ++k;
            check(!(a[k] == 0 && b[k] == 0));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_write_seeds_if_asked(seeds());
    fuzz_work_directory(argc, argv);
    make_tree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint8_t settings = data[0];
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t cut = rest.find('\x01');
    std::string current = cut == std::string::npos ? "" : rest.substr(0, cut);
    std::string text = cut == std::string::npos ? rest : rest.substr(cut + 1);
    text = text.substr(0, text.find('\0'));
    current = current.substr(0, current.find('\0'));

    dos_paths_reset();
    bios_set_equipment_word((settings & 1) ? 0x0001 : 0x0041);
    dos_mount(0, dos_drive_root(2));
    if (settings & 2) dos_set_current_drive(0);
    dos_set_current_directory(0, current);
    dos_set_current_directory(2, current);

    // The parts in the dialog's buffers and in tiny ones.
    split_into(text.c_str(), 66, 10, 6);
    size_t small = (settings >> 2) % 8 + 1;
    split_into(text.c_str(), small, small, small);

    // The completed path in an 80-byte buffer.
    Buffer path(PATH_TEXT_SIZE);
    size_t n = text.size() < PATH_TEXT_SIZE - 1 ? text.size() : PATH_TEXT_SIZE - 1;
    std::memcpy(path.get(), text.data(), n);
    path.get()[n] = 0;
    if (make_full_path(path.get()) == 1) {
        size_t length = std::strlen(path.get());
        check(length < PATH_TEXT_SIZE);
        check(length >= 3 && path.get()[1] == ':' && path.get()[2] == '\\');
        split_into(path.get(), 66, 10, 6);
        // A search for it stays inside the mounted folder (the tree is tiny, so this is quick).
        DosFindData found;
        if (dos_find_first(path.get(), 0x16, &found) == 1) {
            while (dos_find_next(&found) == 1) {
            }
        }
    }

    if (settings & 0x80) clear_extensions();
    add_extensions(text.c_str());
    check_extension_list();
    has_extension(text.c_str());
    return 0;
}
