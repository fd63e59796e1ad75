// Numbers on the bench tools' command lines, read whole: "1e5" or "10x" is refused, never
// taken for 1 or 10 as atoi would.
#pragma once

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

// strtol and strtod pass over leading white space and take a sign of their own.
inline bool starts_badly(const std::string& text) {
    return text.empty() || std::isspace(static_cast<unsigned char>(text[0])) || text[0] == '+';
}

// The whole text as a decimal whole number from lo to hi; otherwise the tool says so and ends
// with status 2.
inline long whole_number_argument(const char* tool, const std::string& option, const std::string& text, long lo,
                                  long hi) {
    char* end = nullptr;
    errno = 0;
    long v = starts_badly(text) ? 0 : std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end || errno || v < lo || v > hi) {
        std::fprintf(stderr, "%s: %s takes a whole number from %ld to %ld, not '%s'\n", tool, option.c_str(), lo, hi,
                     text.c_str());
        std::exit(2);
    }
    return v;
}

// The whole text as a number of seconds above 0 and up to hi.
inline double seconds_argument(const char* tool, const std::string& option, const std::string& text, double hi) {
    char* end = nullptr;
    errno = 0;
    double v = starts_badly(text) ? 0 : std::strtod(text.c_str(), &end);
    if (text.empty() || !end || *end || errno || !(v > 0) || v > hi) {
        std::fprintf(stderr, "%s: %s takes a number of seconds above 0 and up to %g, not '%s'\n", tool, option.c_str(),
                     hi, text.c_str());
        std::exit(2);
    }
    return v;
}
