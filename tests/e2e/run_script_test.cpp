// ./run as a user types it: the real script in a copy of the repository's layout whose staged
// installation is current (so it builds nothing) and whose launcher only reports what it was
// given. DIR must reach the launcher as the directory of that name where the command is given.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "support/machine.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

void write_text(const std::string& path, const std::string& text, bool executable = false) {
    std::ofstream(path) << text;
    if (executable) chmod(path.c_str(), 0755);
}

// A repository with ./run, sources older than the last build and a staged launcher that
// prints its arguments, one a line.
class RunScript : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(std::string(VEK_SOURCE_DIR) + "/run", repo_.file("run"));
        fs::create_directories(repo_.file("src"));
        fs::create_directories(repo_.file("tools"));
        write_text(repo_.file("CMakeLists.txt"), "");
        auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const char* p : {"src", "tools", "CMakeLists.txt"}) fs::last_write_time(repo_.file(p), old);
        fs::create_directories(repo_.file("build/stage/bin"));
        write_text(repo_.file("build/.run-built"), "");
        write_text(repo_.file("build/stage/bin/vekfont"), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done\n", true);
    }
    ProgramResult run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        RunOptions o;
        o.executable = repo_.file("run");
        return run_program("", args, here_.path(), env, o);
    }
    TempDir repo_, here_, elsewhere_;
};

TEST_F(RunScript, DirIsTheOneNamedWhereTheCommandIsGiven) {
    for (const char* d : {"fonts", "-", "-x", "my fonts"}) fs::create_directory(here_.file(d));
    fs::create_directory(elsewhere_.file("fonts"));
    std::vector<std::string> env{"CDPATH=" + elsewhere_.path(), "OLDPWD=" + elsewhere_.path()};
    struct Case {
        std::vector<std::string> args;
        std::string launcher_gets;
    } cases[] = {
        {{"fonts"}, here_.file("fonts") + "\n"},
        {{"--backend", "headless", "my fonts"}, "--backend\nheadless\n" + here_.file("my fonts") + "\n"},
        {{"--", "-"}, here_.file("-") + "\n"},
        {{"--rows", "30", "--", "-x"}, "--rows\n30\n" + here_.file("-x") + "\n"},
        {{"./-x"}, here_.file("-x") + "\n"},
    };
    for (const Case& c : cases) {
        ProgramResult r = run(c.args, env);
        EXPECT_EQ(r.status, 0) << c.args.back() << ": " << r.err;
        EXPECT_EQ(r.out, c.launcher_gets) << c.args.back();
    }
}

TEST_F(RunScript, ADirThatIsNoneIsRefusedBeforeAnythingRuns) {
    write_text(here_.file("file"), "x");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"missing"}, {"file"}, {"--", "a", "b"}}) {
        ProgramResult r = run(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_EQ(r.out, "") << args.back();
        EXPECT_EQ(r.err.rfind("run: ", 0), 0u) << r.err;
    }
}

}  // namespace
