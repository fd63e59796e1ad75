// glibc iconv's JOHAB converter, the oracle for every code and text of ours.
#pragma once

#include <string>

// Throws std::runtime_error when the text cannot be converted.
std::string utf8_to_johab(const std::string& utf8);
std::string johab_to_utf8(const std::string& johab);
