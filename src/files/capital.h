// Letters a-z as capitals, every other byte as it is: how the file selector compares and
// stores names, whatever the host's locale (a byte from 0x80 up, half of a two-byte
// character, stays).
#pragma once

constexpr char capital(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
