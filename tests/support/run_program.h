// Runs a built program of ours in a directory with extra environment, capturing its output.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ProgramResult {
    int status = -1;     // exit status, -1 when it did not exit normally, -2 when it timed out
    int signal = 0;      // the signal that ended it, if one did
    std::string out;     // standard output
    std::string err;     // standard error
    long max_rss_kb = 0; // the process's peak resident memory
};

struct RunOptions {
    int timeout_seconds = 60;      // a program still running then is killed (status -2)
    long file_size_limit = -1;     // RLIMIT_FSIZE in bytes for the program, -1 = unchanged
    std::string executable;        // a path to run instead of a program of VEK_BIN_DIR
    int user_id = -1;              // run as this user and group id when the tests run as root
};

// program is a name in VEK_BIN_DIR ("vekfont", "divovevo"); env entries are NAME=VALUE. Its
// output is captured outside directory, so that nothing but what the program writes appears
// there.
ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& directory, const std::vector<std::string>& env = {},
                          const RunOptions& options = {});
