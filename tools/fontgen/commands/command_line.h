// The command line of fontgen's commands: words, options with a value, flags.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// A command line that cannot be followed: fontgen prints the message and the command's usage
// and ends with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CommandLine {
    std::vector<std::string> words;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;

    // Throws UsageError for an option not in either set, or a value option without a value.
    CommandLine(int argc, char** argv, const std::set<std::string>& value_options, const std::set<std::string>& flag_options);
    bool has(const std::string& option) const { return values.count(option) || flags.count(option); }
    std::optional<std::string> value(const std::string& option) const;
    // A whole number in [low, high]; throws UsageError naming the option otherwise.
    std::optional<int> number(const std::string& option, int low, int high) const;
};

// The -o of a command that draws a picture: a name ending in .png (in any case); throws
// UsageError otherwise.
std::string picture_output(const CommandLine& line, const std::string& command);

// "12,800".
std::string with_commas(long long n);
