// Key scripts for the headless back end: white-space separated tokens, each a key as a real
// US keyboard would send it (key word and shift flags), a quoted text typed character by
// character, snap:FILE.png, which writes the screen, or idle:SECONDS, which leaves the program
// waiting for a key that long on the real clock (for benchmarks). Lines starting with # are
// comments.
//
// Scripts are read as a stream, one step at a time, so that a script of any length takes the
// same small amount of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

struct ScriptStep {
    enum class Kind { key, snap, idle } kind = Kind::key;
    uint16_t word = 0;     // BIOS key word
    uint8_t flags = 0;     // BIOS flags byte while the key is read
    std::string file;      // for snap
    uint32_t idle_ms = 0;  // for idle
    std::string token;     // as written, for messages
};

// No key token is longer than a few dozen characters and a snap: names one file, so longer
// tokens are refused instead of being held in memory.
constexpr size_t KEY_SCRIPT_TOKEN_MAX = 4096 + 5;

class KeyScriptReader {
public:
    // Reads from in, which must outlive the reader.
    explicit KeyScriptReader(std::istream& in) : in_(*in.rdbuf()) {}

    enum class Result { step, end, error };
    // The next step of the script, or its end; at a bad token the error names it and its line,
    // and every later call reports the same error.
    Result next(ScriptStep* step, std::string* error);

private:
    int get() { return in_.sbumpc(); }
    int peek() { return in_.sgetc(); }
    Result fail(const std::string& what, std::string* error);
    Result quoted_char(ScriptStep* step, std::string* error);
    Result token(ScriptStep* step, std::string* error);

    std::streambuf& in_;
    int line_ = 1;
    bool line_blank_ = true;  // nothing but spaces, tabs and CRs so far on this line
    bool in_quote_ = false;   // inside a quoted text, typing it
    std::string failed_;      // the error, once there was one
};

// Parses the whole script; on a bad token returns false with a message naming it and its line.
bool parse_key_script(const std::string& text, std::vector<ScriptStep>* steps, std::string* error);
// Reads a script to its end without keeping its steps: true when it has no bad token.
bool check_key_script(std::istream& in, std::string* error);

// One key token ("Enter", "Shift-F2", "Ctrl-x", "KP1", "Alt-KP233", "y", "Y", ...).
bool parse_key_token(const std::string& token, ScriptStep* step);
