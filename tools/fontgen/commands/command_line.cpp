/*
 * Sorts a command line into plain words, flags and options with values, using the option names the
 * caller passes. Values stay text until number() or picture_output() asks for them, so a bad value
 * is reported only then. Errors in usage are thrown as UsageError.
 */
#include "commands/command_line.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

CommandLine::CommandLine(int argc, char** argv, const std::set<std::string>& value_options,
                         const std::set<std::string>& flag_options) {
    bool options_end = false;
    for (int k = 1; k < argc; ++k) {
        std::string a = argv[k];
        // An empty argument and a lone "-" are words too, as is everything after "--".
        if (options_end || a.size() < 2 || a[0] != '-') {
            words.push_back(a);
            continue;
        }
        if (a == "--") {
            options_end = true;
            continue;
        }
        if (flag_options.count(a)) {
            flags.insert(a);
            continue;
        }
        if (!value_options.count(a)) throw UsageError("unknown option " + a);
        if (k + 1 >= argc) throw UsageError(a + " needs a value");
        // The next argument is taken even if it starts with '-', and a repeated option keeps its
        // last value.
        values[a] = argv[++k];
    }
}

std::optional<std::string> CommandLine::value(const std::string& option) const {
    auto it = values.find(option);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

std::optional<int> CommandLine::number(const std::string& option, int low, int high) const {
    std::optional<std::string> v = value(option);
    if (!v) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    // Read whole: strtol would also pass over leading white space and a '+'.
    bool starts_badly = v->empty() || std::isspace(static_cast<unsigned char>((*v)[0])) || (*v)[0] == '+';
    // On a bad start end stays null, so the test below must look at starts_badly before *end.
    long n = starts_badly ? 0 : std::strtol(v->c_str(), &end, 10);
    if (starts_badly || *end || errno || n < low || n > high)
        throw UsageError(option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                         ", not '" + *v + "'");
    return int(n);
}

std::string with_commas(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (size_t k = 0; k < digits.size(); ++k) {
        // 1234567 gets its commas where 6 and 3 digits remain: 1,234,567.
        if (k && (digits.size() - k) % 3 == 0) out += ',';
        out += digits[k];
    }
    return n < 0 ? "-" + out : out;
}

std::string picture_output(const CommandLine& line, const std::string& command) {
    std::optional<std::string> out = line.value("-o");
    if (!out) throw UsageError(command + " needs -o FILE.png");
    std::string name = *out;
    // Only the copy is lowered: "A.PNG" passes and is returned as typed.
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    // The picture is a PNG whatever the name says: a name that says otherwise would mislead.
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".png") != 0)
        throw UsageError("the output's name must end in .png, not '" + *out + "'");
    return *out;
}
