// Shared pieces of the libFuzzer targets: an input read as a sequence of choices, a work
// directory of their own, the seeds each target describes, and key words fed to the program
// in-process through the headless back end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// For a target's own oracle code: libFuzzer's coverage is to come from the program under test,
// and the oracle's loops would only slow every run down.
#define FUZZ_ORACLE __attribute__((no_sanitize("coverage")))

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    size_t remaining() const { return empty() ? 0 : size_ - pos_; }
    // 0 once the input is used up.
    uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
    uint16_t word() {
        uint16_t low = byte();
        return uint16_t(low | byte() << 8);
    }
    // Up to n bytes.
    std::string bytes(size_t n);
    std::string rest() { return bytes(remaining()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Aborts with a message on stderr (libFuzzer then keeps the input that did it).
void fuzz_check(bool ok, const char* what);

// A fresh directory, on tmpfs where there is one, made the working directory for the life of
// the process and removed at its end; first the file and directory arguments of the command
// line (corpus, inputs to run again) are made absolute, so that they still name what they
// named. Returns its path; later calls only return it.
const std::string& fuzz_work_directory(int* argc = nullptr, char*** argv = nullptr);
void fuzz_write_file(const std::string& path, const std::string& bytes);
std::string fuzz_read_file(const std::string& path);

// When VEK_FUZZ_SEEDS names a directory, writes the seeds there (one file each) and ends the
// process: the run script starts every target from the seeds its own code describes.
void fuzz_write_seeds_if_asked(const std::vector<std::string>& seeds);

// Keys for the program. Each key is one byte of the input: below FUZZ_KEY_RAW an index into a
// table of the keys the program knows (every key-script token: letters, digits, punctuation,
// the named keys with Shift, Ctrl and Alt, the macro hot keys); from FUZZ_KEY_RAW on, the next
// three bytes are any key word and BIOS flags byte.
constexpr uint8_t FUZZ_KEY_RAW = 0xF0;
// The input bytes of a key-script text, for seeds ("Ins Enter Alt-X y").
std::string fuzz_keys(const std::string& script);

// Thrown out of the program when its keys are used up.
struct FuzzKeysEnded {};
// From now on the headless back end (and the BIOS itself while no back end is open) hands the
// program the keys of input, at most max_keys of them, and then throws FuzzKeysEnded. The
// input must outlive the run.
void fuzz_feed_keys(FuzzInput* input, size_t max_keys);
// Keys handed out so far by the current feed.
size_t fuzz_keys_fed();
