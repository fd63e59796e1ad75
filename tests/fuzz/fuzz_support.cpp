/*
 * Turns fuzzer input into key presses and gives the process a private working directory.
 * fuzz_feed_keys stores the input and the key limit in state shared by the whole file; after that
 * feed_next_key consumes bytes, sets the BIOS shift flags and pushes one key word per call, or
 * throws FuzzKeysEnded. fuzz_keys goes the other way, from a readable script to the same byte
 * format, and uses the same key table. There is only one feed at a time, so a new input needs a
 * new fuzz_feed_keys call.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "driver/headless/headless.h"
#include "driver/headless/key_script.h"
#include "platform/bios.h"
#include "platform/speaker.h"

namespace {

namespace fs = std::filesystem;

std::string make_work_directory() {
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::string tmpl = base + "/vekfuzz.XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        std::perror("vekfuzz: mkdtemp");
        std::abort();
    }
    std::string dir = buf.data();
    if (chdir(dir.c_str()) != 0) std::abort();
    return dir;
}

struct WorkDirectory {
    std::string path = make_work_directory();
    ~WorkDirectory() {
        std::error_code ec;
        // A run may have taken the owner's rights away from the directory; remove_all needs them
        // to list and unlink. The error_code overloads keep the destructor from throwing.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
};

// A key's position here is its byte in seeds and saved inputs, so inserting or reordering tokens
// changes what existing inputs type.
struct KeyTable {
    std::vector<ScriptStep> keys;
    KeyTable() {
        std::string tokens;
        for (char c = 33; c < 127; ++c)
            if (c != '"') tokens += std::string(1, c) + ' ';
        tokens += "\"\\\"\" ";  // a quoted text that types the quote
        tokens +=
            "Enter Esc Tab Space Backspace Up Down Left Right Home End PgUp PgDn Ins Del "
            "F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 Shift-F2 Ctrl-F2 Alt-F3 Alt-F6 Alt-F7 Alt-F8 Alt-F9 "
            "Ctrl-Left Ctrl-Right Shift-Space Hangul Shift-Esc Shift-Tab KP1 KP0 KP/ KP5 KPEnter "
            "Alt-KP233 Alt-KP128 Ctrl-A Ctrl-C Ctrl-D Ctrl-E Ctrl-F Ctrl-G Ctrl-K Ctrl-N Ctrl-R Ctrl-S "
            "Ctrl-W Ctrl-X Ctrl-Y Ctrl-Z Alt-X Alt-G Alt-W Alt-E Alt-Y Alt-I Alt-O Alt-P Alt-F Alt-H "
            "Alt-C Alt-B Alt-Q Shift-Ctrl-A Shift-Ctrl-Q Shift-Ctrl-M Shift-Alt-A Shift-Alt-Q "
            "Shift-Alt-M Shift-Ctrl-Alt-A";
        std::string error;
        if (!parse_key_script(tokens, &keys, &error)) {
            std::fprintf(stderr, "vekfuzz: %s\n", error.c_str());
            std::abort();
        }
        // An index of FUZZ_KEY_RAW or more would be read back as the start of a raw key.
        if (keys.size() > FUZZ_KEY_RAW) std::abort();
    }
};

const KeyTable& key_table() {
    static KeyTable t;
    return t;
}

FuzzInput* feed_input = nullptr;
size_t feed_max = 0, feed_count = 0;

void feed_next_key() {
    // Thrown before the count goes up, so fuzz_keys_fed counts only delivered keys.
    if (!feed_input || feed_input->empty() || feed_count >= feed_max) throw FuzzKeysEnded{};
    ++feed_count;
    uint8_t b = feed_input->byte();
    const auto& keys = key_table().keys;
    if (b < FUZZ_KEY_RAW) {
        // Bytes past the table's end wrap round: with 200 keys, byte 205 picks key 5.
        const ScriptStep& s = keys[b % keys.size()];
        bios_set_shift_flags(s.flags);
        bios_key_push(s.word);
    } else {
        // Low byte first, then the flags, the order fuzz_keys writes. Input that ends inside a raw
        // key reads as zeros.
        uint16_t word = feed_input->word();
        bios_set_shift_flags(feed_input->byte());
        bios_key_push(word);
    }
}

// Serves the keys also where no back end has taken the keyboard (a driver image whose
// initialisation opens no screen): the program then still gets its keys, and a run ends.
// It is the speaker too, silent and at once, for the same case.
struct FeedSource : BiosInputSource, SpeakerSink {
    void wait_for_input() override { feed_next_key(); }
    void play_tone(uint16_t, uint16_t) override {}
};
FeedSource feed_source;

}  // namespace

std::string FuzzInput::bytes(size_t n) {
    size_t k = n < remaining() ? n : remaining();
    std::string out(reinterpret_cast<const char*>(data_ + pos_), k);
    pos_ += k;
    return out;
}

void fuzz_check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "vekfuzz: check failed: %s\n", what);
    std::abort();
}

const std::string& fuzz_work_directory(int* argc, char*** argv) {
    static std::vector<std::string> absolute;
    if (argc && argv && absolute.empty()) {
        // argv will point into these strings. Without the reserve, growth could move them and
        // leave earlier arguments dangling.
        absolute.reserve(size_t(*argc));
        for (int i = 1; i < *argc; ++i) {
            std::string arg = (*argv)[i];
            if (arg.empty() || arg[0] == '-' || arg[0] == '/') continue;
            absolute.push_back(fs::absolute(arg).string());
            (*argv)[i] = absolute.back().data();
        }
    }
    // Constructed after the loop because it changes directory, and relative arguments must be
    // resolved against the old one.
    static WorkDirectory dir;
    return dir.path;
}

void fuzz_write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    fuzz_check(bool(out), "a file of the work directory could not be written");
}

// A file that can't be opened gives an empty string, just like an empty file.
std::string fuzz_read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void fuzz_write_seeds_if_asked(const std::vector<std::string>& seeds) {
    const char* dir = std::getenv("VEK_FUZZ_SEEDS");
    if (!dir) return;
    fs::create_directories(dir);
    for (size_t i = 0; i < seeds.size(); ++i) fuzz_write_file(std::string(dir) + "/seed" + std::to_string(i), seeds[i]);
    std::exit(0);
}

std::string fuzz_keys(const std::string& script) {
    std::vector<ScriptStep> steps;
    std::string error;
    if (!parse_key_script(script, &steps, &error)) {
        std::fprintf(stderr, "vekfuzz: seed: %s\n", error.c_str());
        std::abort();
    }
    const auto& keys = key_table().keys;
    std::string out;
    for (const ScriptStep& s : steps) {
        size_t i = 0;
        while (i < keys.size() && !(keys[i].word == s.word && keys[i].flags == s.flags)) ++i;
        if (i < keys.size()) {
            out += char(i);
        } else {
            // Not in the table, so four bytes: word 0x3042 with flags 0x02 becomes F0 42 30 02.
            out += char(FUZZ_KEY_RAW);
            out += char(s.word & 0xFF);
            out += char(s.word >> 8);
            out += char(s.flags);
        }
    }
    return out;
}

void fuzz_feed_keys(FuzzInput* input, size_t max_keys) {
    feed_input = input;
    feed_max = max_keys;
    feed_count = 0;
    headless_set_script("");
    headless_set_script_end(feed_next_key);
    bios_set_input_source(&feed_source);
    speaker_set_sink(&feed_source);
}

size_t fuzz_keys_fed() { return feed_count; }
