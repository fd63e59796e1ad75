// The layering of src/: every #include of a program header names a folder that the including
// folder may use. The table below is the one place that says which uses are allowed; a new
// folder or a new dependency is a decision to write down here, not an accident of an include.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folder -> the other folders of src/ it may include. A folder may always include itself.
const std::map<std::string, std::set<std::string>> ALLOWED = {
    // The substitute PC and the byte layouts of the font files and of the driver image stand
    // alone.
    {"platform", {}},
    {"fontformat", {}},
    {"driverformat", {}},
    // Our video driver: it never sees the program, only the PC and the two layouts.
    {"driver", {"platform", "fontformat", "driverformat"}},
    // The program, lowest layer first. The screen layer alone reaches the driver, through the
    // entry-table call in screen/driver_calls.cpp; its loader reads the driver image as the
    // file format it is.
    {"keyboard", {"platform"}},
    {"screen", {"platform", "keyboard", "driver", "driverformat"}},
    {"fonts", {"platform", "screen", "fontformat"}},
    {"symbols", {"screen", "keyboard"}},
    {"hangul", {"platform", "screen", "keyboard", "symbols"}},
    {"files", {"platform", "screen", "keyboard", "hangul"}},
    {"app", {"files", "hangul", "symbols", "fonts", "screen", "keyboard", "platform"}},
};

// The one file of the program allowed to call into the driver.
const std::string DRIVER_CALL_FILE = "screen/driver_calls.cpp";

// The driver's back ends, each in a folder of its own. None includes another's headers, and the
// driver core reaches a back end only from the factory that makes it.
const std::set<std::string> BACKEND_FOLDERS = {"driver/window", "driver/terminal", "driver/headless", "driver/web"};
const std::set<std::string> BACKEND_FACTORIES = {"driver/backend.cpp", "driver/web/backend_factory.cpp"};

struct Include {
    std::string file;    // relative to src/
    int line;
    std::string folder;  // the top folder of the included header
    std::string header;  // the included path
};

std::vector<Include> program_includes(const fs::path& src) {
    std::vector<Include> found;
    const std::regex quoted(R"re(^\s*#\s*include\s*"(([a-z_]+)/[^"]+)")re");
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        std::string text;
        for (int line = 1; std::getline(in, text); ++line) {
            std::smatch m;
            if (std::regex_search(text, m, quoted))
                found.push_back({fs::relative(entry.path(), src).generic_string(), line, m[2], m[1]});
        }
    }
    return found;
}

std::string top_folder(const std::string& relative) { return relative.substr(0, relative.find('/')); }

// The back-end folder a path lies in, "" for the driver core and anything outside the driver.
std::string backend_folder(const std::string& relative) {
    for (const std::string& folder : BACKEND_FOLDERS)
        if (relative.rfind(folder + "/", 0) == 0) return folder;
    return "";
}

}  // namespace

TEST(Layering, EveryIncludeFollowsTheLayerTable) {
    const fs::path src = fs::path(VEK_SOURCE_DIR) / "src";
    const std::vector<Include> includes = program_includes(src);
    ASSERT_FALSE(includes.empty()) << "no includes found under " << src;
    for (const Include& inc : includes) {
        const std::string from = top_folder(inc.file);
        if (inc.folder == from) continue;
        auto rule = ALLOWED.find(from);
        ASSERT_NE(rule, ALLOWED.end()) << "src/" << from << " is not in the layer table";
        EXPECT_TRUE(rule->second.count(inc.folder))
            << "src/" << inc.file << ":" << inc.line << " includes " << inc.folder << "/, which src/" << from
            << " may not use";
        if (from != "driver" && inc.folder == "driver") {
            EXPECT_EQ(inc.file, DRIVER_CALL_FILE) << "src/" << inc.file << ":" << inc.line
                                                  << " reaches the driver outside its entry-table call";
        }
    }
}

TEST(Layering, EveryFolderOfSrcIsInTheLayerTable) {
    const fs::path src = fs::path(VEK_SOURCE_DIR) / "src";
    for (const auto& entry : fs::directory_iterator(src)) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(ALLOWED.count(entry.path().filename().string()))
            << "src/" << entry.path().filename().string() << " is not in the layer table";
    }
}

TEST(Layering, BackEndsKeepToTheirFolders) {
    const fs::path src = fs::path(VEK_SOURCE_DIR) / "src";
    for (const Include& inc : program_includes(src)) {
        if (top_folder(inc.file) != "driver" || inc.folder != "driver") continue;
        const std::string from = backend_folder(inc.file), to = backend_folder(inc.header);
        if (to.empty() || to == from) continue;
        EXPECT_TRUE(from.empty() && BACKEND_FACTORIES.count(inc.file))
            << "src/" << inc.file << ":" << inc.line << " includes " << inc.header << " of the back end in src/" << to;
    }
    for (const auto& entry : fs::directory_iterator(src / "driver")) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(BACKEND_FOLDERS.count("driver/" + entry.path().filename().string()))
            << "src/driver/" << entry.path().filename().string() << " is no back end of the table";
    }
}

// The checker itself: a made-up tree with one allowed and one forbidden include.
TEST(Layering, TheCheckerSeesAForbiddenInclude) {
    const fs::path root = fs::temp_directory_path() / ("vek-layers-" + std::to_string(::getpid()));
    fs::create_directories(root / "platform");
    std::ofstream(root / "platform" / "bad.cpp") << "#include \"platform/ok.h\"\n  #include \"app/main_screen.h\"\n";
    const std::vector<Include> found = program_includes(root);
    fs::remove_all(root);
    ASSERT_EQ(found.size(), 2u);
    int forbidden = 0;
    for (const Include& inc : found)
        if (inc.folder != top_folder(inc.file) && !ALLOWED.at(top_folder(inc.file)).count(inc.folder)) ++forbidden;
    EXPECT_EQ(forbidden, 1);
}
