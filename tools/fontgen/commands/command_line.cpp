#include "commands/command_line.h"

#include <cerrno>
#include <cstdlib>

CommandLine::CommandLine(int argc, char** argv, const std::set<std::string>& value_options,
                         const std::set<std::string>& flag_options) {
    bool options_end = false;
    for (int k = 1; k < argc; ++k) {
        std::string a = argv[k];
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
    long n = std::strtol(v->c_str(), &end, 10);
    if (v->empty() || *end || errno || n < low || n > high)
        throw UsageError(option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                         ", not '" + *v + "'");
    return int(n);
}

std::string with_commas(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (size_t k = 0; k < digits.size(); ++k) {
        if (k && (digits.size() - k) % 3 == 0) out += ',';
        out += digits[k];
    }
    return n < 0 ? "-" + out : out;
}
