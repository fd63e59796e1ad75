/*
 * Looks up an environment variable in a fixed list of choices and gives the matching value or the
 * fallback. A rejected value is reported through say_about_setting, which prints the line at once
 * and keeps it in notes() for repeat_setting_notes to print later.
 */
#include "platform/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Built on first use, so a call during static initialisation finds the list ready.
std::vector<std::string>& notes() {
    static std::vector<std::string> said;
    return said;
}

}  // namespace

void say_about_setting(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // A line said twice is printed twice but kept once.
    for (const std::string& n : notes())
        if (n == line) return;
    notes().push_back(line);
}

void repeat_setting_notes() {
    if (!isatty(STDOUT_FILENO) || !isatty(STDERR_FILENO)) return;
    for (const std::string& n : notes()) std::fprintf(stderr, "%s\n", n.c_str());
    std::fflush(stderr);
}

std::string setting_choices_text(std::initializer_list<SettingChoice> choices) {
    std::string out;
    size_t i = 0;
    for (const SettingChoice& c : choices) {
        // With three choices, i = 1 adds a comma and i = 2 adds " or ".
        if (i > 0) out += i + 1 == choices.size() ? " or " : ", ";
        out += c.text;
        ++i;
    }
    return out;
}

int setting_choice(const char* program, const char* name, std::initializer_list<SettingChoice> choices, int fallback,
                   const char* default_means) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    for (const SettingChoice& c : choices)
        if (std::strcmp(text, c.text) == 0) return c.value;
    say_about_setting(std::string(program) + ": " + name + "='" + text + "' is not " + setting_choices_text(choices) +
                      "; ignored, " + default_means);
    return fallback;
}

bool setting_on(const char* program, const char* name, const char* default_means) {
    // The match is exact, so "01" is reported and counts as off.
    return setting_choice(program, name, {{"0", 0}, {"1", 1}}, 0, default_means) == 1;
}
