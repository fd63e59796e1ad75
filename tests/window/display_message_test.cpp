// A window driver started where no window can be opened: one line says what happened and
// what the program does instead, and the program goes on without a window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/machine.h"
#include "window/x_session.h"

namespace fs = std::filesystem;

namespace {

std::string text_of(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Case {
    const char* what;
    std::vector<std::string> env;
    const char* reason;
};

TEST(DisplayMessage, SaysWhyThereIsNoWindowAndWhatHappensInstead) {
    // A display number no server of this machine listens on.
    std::string nobody = ":" + std::to_string(4000 + getpid() % 1000);
    const Case cases[] = {
        {"a display nobody answers", {"DISPLAY=" + nobody, "WAYLAND_DISPLAY="},
         "no display server answered at DISPLAY="},
        {"no display named", {"DISPLAY=", "WAYLAND_DISPLAY="}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const char* f : {"VEK.KOR", "VEK.ENG", "VEK.LIN", "VEK.GRF"})
            fs::copy_file(home_dir() + "/" + f, dir.file(f));
        ChildProcess divovevo({bin_dir() + "/divovevo", "--backend", "window", "-o", "vekvideo.drv"}, dir.path());
        ASSERT_EQ(divovevo.wait(10000), 0);
        std::vector<std::string> env = c.env;
        env.push_back("VEK_KEYS=");
        // Its output goes to files, not a terminal: there is no terminal to draw in either.
        ChildProcess run({bin_dir() + "/vekfont"}, dir.path(), env);
        EXPECT_EQ(run.wait(10000), 3) << "the headless driver ran out of keys";
        std::string err = text_of(dir.file("child.err"));
        std::string reason = c.reason;
        if (reason.back() == '=') reason += nobody;
        EXPECT_EQ(err, "vekvideo: no window: " + reason +
                           "; running headless: nothing is shown and keys come only from VEK_KEYS\n"
                           "key script ended\n");
    }
}

}  // namespace
