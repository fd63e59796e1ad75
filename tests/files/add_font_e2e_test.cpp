// The real vekfont in a copy of the ready directory: Insert on the Korean list, the file list,
// a font chosen, its display name typed, and the entry saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/machine.h"
#include "support/run_program.h"

namespace {

bool copy_ready_directory(const TempDir& dir) {
    DIR* d = opendir(VEK_HOME_DIR);
    if (!d) return false;
    int copied = 0;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name[0] == '.' || name == "vekfont.lib" || name == "VEKFONT.LIB") continue;
        std::ifstream in(std::string(VEK_HOME_DIR) + "/" + name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        dir.write(name, bytes);
        ++copied;
    }
    closedir(d);
    return copied > 0;
}

std::string library_name(const TempDir& dir) {
    for (const char* n : {"VEKFONT.LIB", "vekfont.lib"}) {
        struct stat st;
        if (stat(dir.file(n).c_str(), &st) == 0) return n;
    }
    return "";
}

TEST(AddFont, InsertChoosesAFontFromTheListAndNamesIt) {
    TempDir dir;
    if (!copy_ready_directory(dir)) GTEST_SKIP() << "no ready directory at " << VEK_HOME_DIR;
    struct stat st;
    ASSERT_EQ(stat((std::string(VEK_BIN_DIR) + "/vekfont").c_str(), &st), 0);

    // The offered *.KOR, the list with its first entry highlighted, Down to the second font,
    // the display name in English input, F2 saves.
    ProgramResult r = run_program("vekfont", {}, dir.path(),
                                  {"VEK_KEYS=Ins Enter Down Enter Shift-Space \"Test\" Enter F2"});
    EXPECT_EQ(r.status, 3) << r.err;  // the script ran out after the save
    std::string lib = library_name(dir);
    ASSERT_NE(lib, "");
    std::vector<uint8_t> bytes = dir.read(lib);
    ASSERT_EQ(bytes.size(), 24604u);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 1);  // one Korean entry
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 0);

    // The second *.KOR file in name order is the one chosen.
    std::vector<std::string> fonts;
    DIR* d = opendir(dir.path().c_str());
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        std::string upper = n;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (upper.size() > 4 && upper.substr(upper.size() - 4) == ".KOR") fonts.push_back(upper);
    }
    closedir(d);
    std::sort(fonts.begin(), fonts.end());
    ASSERT_GE(fonts.size(), 2u);
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find(fonts[1] + std::string(1, '\0')), std::string::npos) << fonts[1];
}

}  // namespace
