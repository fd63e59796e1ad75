// ./run as a user types it: the real script in a copy of the repository's layout whose staged
// installation is current (so it builds nothing) and whose launcher only reports what it was
// given. DIR must reach the launcher as the directory of that name where the command is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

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

// ./run --web's server on a port that is taken, or on no port at all, says so in one line and
// does not claim to serve: it printed the address, then Python's traceback.
TEST(WebServe, ATakenOrBadPortIsRefusedInOneLine) {
    TempDir repo;
    fs::create_directories(repo.file("scripts/web"));
    fs::create_directories(repo.file("build/web"));
    fs::copy_file(std::string(VEK_SOURCE_DIR) + "/scripts/web/serve.sh", repo.file("scripts/web/serve.sh"));
    write_text(repo.file("build/web/index.html"), "<!doctype html>");
    // A port of our own, listened on.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(s, 1), 0);
    socklen_t len = sizeof a;
    ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const std::string taken = std::to_string(ntohs(a.sin_port));
    struct Case {
        std::string port;
        int status;
        std::string says;
    } cases[] = {
        {taken, 1, "serve: cannot serve on 127.0.0.1:" + taken + ": "},
        {"abc", 2, "serve: the port is a whole number from 1 to 65535, not 'abc'"},
        {"0", 2, "serve: the port is a whole number from 1 to 65535, not '0'"},
        {"65536", 2, "serve: the port is a whole number from 1 to 65535, not '65536'"},
    };
    for (const Case& c : cases) {
        RunOptions o;
        o.executable = repo.file("scripts/web/serve.sh");
        o.timeout_seconds = 30;
        ProgramResult r = run_program("", {c.port}, repo.path(), {}, o);
        EXPECT_EQ(r.status, c.status) << c.port << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.port;
        EXPECT_EQ(r.err.rfind(c.says, 0), 0u) << c.port << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.port << ": " << r.err;
    }
    close(s);
}

}  // namespace
