// Writing what a command makes: never over a file that is there unless --replace asks for
// exactly that, and never half: the bytes go to a new temporary file beside the target,
// which takes the target's name only when all of them are on the disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Throws std::runtime_error saying why when path is there and replace is not set, or when its
// directory does not exist.
void check_output(const std::string& path, bool replace);
// Throws std::runtime_error when path is (or leads by a link to) one of the inputs: even with
// --replace a command never writes over what it reads.
void check_not_input(const std::string& path, const std::vector<std::string>& inputs);
void write_output(const std::string& path, const std::string& bytes, bool replace);
void write_output(const std::string& path, const std::vector<uint8_t>& bytes, bool replace);
