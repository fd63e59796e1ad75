// Key scripts for the headless back end: white-space separated tokens, each a key as a real
// US keyboard would send it (key word and shift flags), a quoted text typed character by
// character, or snap:FILE.png, which writes the screen. Lines starting with # are comments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptStep {
    enum class Kind { key, snap } kind = Kind::key;
    uint16_t word = 0;     // BIOS key word
    uint8_t flags = 0;     // BIOS flags byte while the key is read
    std::string file;      // for snap
    std::string token;     // as written, for messages
};

// Parses the script; on a bad token returns false with a message naming it and its line.
bool parse_key_script(const std::string& text, std::vector<ScriptStep>* steps, std::string* error);

// One key token ("Enter", "Shift-F2", "Ctrl-x", "KP1", "Alt-KP233", "y", "Y", ...).
bool parse_key_token(const std::string& token, ScriptStep* step);
