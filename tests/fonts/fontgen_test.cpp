// fontgen run as the build runs it: the files it writes and the figures it prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "platform/dos_paths.h"
#include "support/machine.h"
#include "support/run_program.h"

namespace {

TEST(Fontgen, WritesEveryFontWithDosNamesAndReportsEachKoreanFont) {
    TempDir dir;
    ProgramResult r = run_program("fontgen", {"--out", dir.file("home")}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    int korean = 0, english = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("home"))) {
        std::string name = entry.path().filename().string();
        EXPECT_EQ(dos_name_of_host(name), name) << "not an upper-case 8.3 name: " << name;
        std::string ext = name.substr(name.find('.') + 1);
        korean += ext == "KOR";
        english += ext == "ENG";
        // Every Korean font has its line of figures.
        if (ext == "KOR") {
            std::istringstream lines(r.out);
            std::string line;
            bool reported = false;
            while (std::getline(lines, line))
                reported |= line.rfind(name + " ", 0) == 0 && line.find("syllables identical") != std::string::npos &&
                            line.find("worst") != std::string::npos;
            EXPECT_TRUE(reported) << name << "\n" << r.out;
        }
    }
    EXPECT_GE(korean, 4);
    EXPECT_GE(english, 3);
    for (const char* name : {"VEK.KOR", "VEK.ENG", "VEK.LIN", "VEK.GRF"})
        EXPECT_TRUE(std::filesystem::exists(dir.file("home/") + name)) << name;
    EXPECT_EQ(std::filesystem::file_size(dir.file("home/VEK.ENG")), 4096u);
}

TEST(Fontgen, MissingSourceOrBadArgumentsFail) {
    TempDir dir;
    ProgramResult missing = run_program("fontgen", {"--out", dir.file("home"), "--unifont", dir.file("none.hex")}, dir.path());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("none.hex"), std::string::npos) << missing.err;
    EXPECT_EQ(run_program("fontgen", {}, dir.path()).status, 2);
    EXPECT_EQ(run_program("fontgen", {"--out"}, dir.path()).status, 2);
    EXPECT_EQ(run_program("fontgen", {"--colour", "red"}, dir.path()).status, 2);
}

}  // namespace
