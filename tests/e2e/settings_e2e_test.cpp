// The settings the real programs read from the environment, each with good and bad values: a
// bad one is named in one line on stderr and the default stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "support/machine.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// Copies only the regular files at the top level of VEK_HOME_DIR, so subdirectories are left out.
// copy_file throws if the target name exists, so the directory must not already hold any of these
// names.
void copy_ready_directory(const TempDir& dir) {
    for (const auto& e : fs::directory_iterator(VEK_HOME_DIR))
        if (e.is_regular_file()) fs::copy_file(e.path(), fs::path(dir.path()) / e.path().filename());
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Up on an empty list beeps: the one tone of the run.
TEST(SettingsOfThePrograms, ToneLogIsOnOnlyForOne) {
    // A null message means that stderr must not contain "ignored" at all. An empty value counts as
    // unset and passes without a message, while "01" is refused although it equals 1 as a number.
    struct Case {
        std::vector<std::string> env;
        bool logged;
        const char* message;
    } cases[] = {
        {{}, false, nullptr},
        {{"VEK_TONES="}, false, nullptr},
        {{"VEK_TONES=0"}, false, nullptr},
        {{"VEK_TONES=1"}, true, nullptr},
        {{"VEK_TONES=yes"}, false, "vekvideo: VEK_TONES='yes' is not 0 or 1; ignored, tones are not written\n"},
        {{"VEK_TONES=01"}, false, "vekvideo: VEK_TONES='01' is not 0 or 1; ignored, tones are not written\n"},
    };
    TempDir dir;
    copy_ready_directory(dir);
    for (const Case& c : cases) {
        std::vector<std::string> env = c.env;
        // Up makes the tone, then Alt-X and y leave the program, which gives the status 10
        // expected below.
        env.push_back("VEK_KEYS=Up Alt-X y");
        ProgramResult r = run_program("vekfont", {}, dir.path(), env);
        // The unset case has an empty env, so env[0] may not be read there and the label is
        // spelled out.
        std::string what = c.env.empty() ? "unset" : c.env[0];
        EXPECT_EQ(r.status, 10) << what << r.err;
        // Comparing with the flag checks both directions: the tone line must be there for "1" and
        // absent for the other values.
        EXPECT_EQ(contains(r.err, "tone 5000 Hz 50 ms\n"), c.logged) << what << r.err;
        if (c.message)
            EXPECT_TRUE(contains(r.err, c.message)) << what << r.err;
        else
            EXPECT_FALSE(contains(r.err, "ignored")) << what << r.err;
    }
}

// fontgen's switch is read where glyphs are searched by their differing pixels, and only
// there: --help says nothing of a bad value, an import (of a Korean font exported here) names it.
TEST(SettingsOfThePrograms, PlainPopcountIsOnOnlyForOne) {
    struct Case {
        const char* env;
        bool said;
    } cases[] = {{"VEK_PLAIN_POPCOUNT=", false}, {"VEK_PLAIN_POPCOUNT=0", false}, {"VEK_PLAIN_POPCOUNT=1", false},
                 {"VEK_PLAIN_POPCOUNT=on", true}};
    TempDir dir;
    ProgramResult exported = run_program(
        "fontgen", {"export", std::string(VEK_HOME_DIR) + "/UNIBOLD.KOR", "-o", dir.file("source.hex")}, dir.path());
    // Each import below reads source.hex, so a failed export ends the test here.
    ASSERT_EQ(exported.status, 0) << exported.err;
    const char* message = "fontgen: VEK_PLAIN_POPCOUNT='on' is not 0 or 1; ignored, the processor's population "
                          "count is used\n";
    for (const Case& c : cases) {
        ProgramResult help = run_program("fontgen", {"--help"}, dir.path(), {c.env});
        EXPECT_FALSE(contains(help.err, message)) << c.env << help.err;
        // The cases share one directory, so from the second one on MADE.KOR is already there,
        // hence --replace.
        ProgramResult imported =
            run_program("fontgen", {"import", dir.file("source.hex"), "-o", dir.file("MADE.KOR"), "--replace"}, dir.path(), {c.env});
        EXPECT_EQ(imported.status, 0) << c.env << imported.err;
        EXPECT_EQ(contains(imported.err, message), c.said) << c.env << imported.err;
    }
}

TEST(SettingsOfThePrograms, FuzzJobsAreAWholeNumberFromOneToSix) {
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    // A third of the online processors, held between 1 and 6: 2 cores give 0 and so 1, 12 give 4,
    // 64 give 21 and so 6. The script must arrive at the same number, since its output is compared
    // with this one.
    long fallback = std::min(6L, std::max(1L, cores / 3));
    struct Case {
        std::string value;
        long jobs;  // 0: the default
        bool said;
    } cases[] = {{"", 0, false},    {"1", 1, false},   {"4", 4, false},   {"6", 6, false},  {"4x", 0, true},
                 {"7", 0, true},    {"0", 0, true},    {" 4", 0, true},   {"04", 0, true},  {"-2", 0, true},
                 {"1e1", 0, true},  {"99999999999999999999", 0, true}};
    RunOptions o;
    o.executable = std::string(VEK_SOURCE_DIR) + "/scripts/fuzz.sh";
    TempDir dir;
    for (const Case& c : cases) {
        ProgramResult r = run_program("fuzz.sh", {"--jobs"}, dir.path(), {"VEK_FUZZ_JOBS=" + c.value}, o);
        // Zero can stand for the default because it is never a valid number of jobs.
        long jobs = c.jobs ? c.jobs : fallback;
        EXPECT_EQ(r.status, 0) << c.value << r.err;
        // Even after a refused value stdout holds just the number; the complaint goes to stderr
        // alone.
        EXPECT_EQ(r.out, std::to_string(jobs) + "\n") << "'" << c.value << "'";
        if (c.said)
            EXPECT_EQ(r.err, "fuzz.sh: VEK_FUZZ_JOBS='" + c.value + "' is not a whole number from 1 to 6; ignored, " +
                                 std::to_string(fallback) + " at once\n");
        else
            EXPECT_EQ(r.err, "") << "'" << c.value << "'";
    }
}

}  // namespace
