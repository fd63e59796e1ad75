// Runs a built program of ours in a directory with extra environment, capturing its output.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ProgramResult {
    int status = -1;     // exit status, or -1 when it did not exit normally
    std::string out;     // standard output
    std::string err;     // standard error
    long max_rss_kb = 0; // the process's peak resident memory
};

// program is a name in VEK_BIN_DIR ("vekfont", "divovevo"); env entries are NAME=VALUE.
ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& directory, const std::vector<std::string>& env = {});
