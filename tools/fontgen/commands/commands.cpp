/*
 * Finds the command that argv[0] names in a fixed table and runs it, turning what it throws into a
 * message on stderr and an exit status. A command reports a fault by throwing, so the wording and
 * the status are settled here in one place. The usage text serves both that message and fontgen's
 * own usage.
 */
#include "commands/commands.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "commands/command_line.h"

int run_fontgen_command(int argc, char** argv) {
    struct Entry {
        const char* name;
        int (*run)(int, char**);
    };
    static const Entry COMMANDS[] = {{"import", import_command},   {"export", export_command},
                                     {"sheet", sheet_command},     {"compare", compare_command},
                                     {"library", library_command}};
    for (const Entry& e : COMMANDS) {
        if (std::strcmp(argv[0], e.name) != 0) continue;
        try {
            return e.run(argc, argv);
        } catch (const UsageError& u) {
            // The usage text opens with seven spaces; skipping them lets "usage: ", also seven
            // characters, take their place, so the first line stays aligned with the others.
            // UsageError is a std::exception too, so its handler has to come first or the status
            // would be 1.
            std::fprintf(stderr, "fontgen %s: %s\nusage: %s", e.name, u.what(), fontgen_commands_usage() + 7);
            return 2;
        } catch (const std::exception& x) {
            std::fprintf(stderr, "fontgen %s: %s\n", e.name, x.what());
            return 1;
        }
    }
    return -1;
}

const char* fontgen_commands_usage() {
    return "       fontgen import SOURCE -o NAME.KOR|NAME.ENG|VEK.LIN|VEK.GRF [--form FORM] [--size PX] [--baseline ROW]\n"
           "                      [--threshold 1-255|mono] [--scale] [--encoding CHARSET] [--face N] [--all-misread] [--replace]\n"
           "       fontgen export FONT -o NAME.bdf|NAME.hex|NAME.psf [--no-pieces] [--replace]\n"
           "       fontgen sheet FONT -o FILE.png [--ks | --text TEXT [--plain [--per-line N] [--unscaled]] | --page N] [--zoom N] [--replace]\n"
           "       fontgen compare A B -o FILE.png [--ks | --text TEXT | --page N] [--differences] [--zoom N] [--replace]\n"
           "       fontgen library VEKFONT.LIB -o FILE.png [--zoom N] [--replace]\n";
}
