// Settings from the environment: read whole or not at all, and a value that is not one of the
// accepted ones is named in one line and the default stands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/settings.h"

namespace {

// Sets (or, with nullopt, removes) a variable for the lifetime of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

enum { ASK = -1, TEXT, SIXEL, KITTY };

TEST(Settings, AChoiceIsOneOfItsWordsExactly) {
    struct Case {
        std::optional<std::string> value;
        int meaning;
        bool said;
    } cases[] = {
        {std::nullopt, ASK, false}, {"", ASK, false},       {"text", TEXT, false},  {"sixel", SIXEL, false},
        {"kitty", KITTY, false},    {"sixle", ASK, true},   {"Text", ASK, true},    {"text ", ASK, true},
        {" kitty", ASK, true},      {"sixel,kitty", ASK, true}, {"0", ASK, true},
    };
    for (const Case& c : cases) {
        ScopedVariable v("VEK_TEST_GRAPHICS", c.value);
        testing::internal::CaptureStderr();
        int got = setting_choice("vekvideo", "VEK_TEST_GRAPHICS", {{"text", TEXT}, {"sixel", SIXEL}, {"kitty", KITTY}},
                                 ASK, "the terminal is asked");
        std::string said = testing::internal::GetCapturedStderr();
        std::string what = c.value ? "'" + *c.value + "'" : "unset";
        EXPECT_EQ(got, c.meaning) << what;
        if (c.said)
            EXPECT_EQ(said, "vekvideo: VEK_TEST_GRAPHICS=" + what +
                                " is not text, sixel or kitty; ignored, the terminal is asked\n");
        else
            EXPECT_EQ(said, "") << what;
    }
}

// 0 and empty are off, as unset: a switch is never turned on by the value that says "off".
TEST(Settings, ASwitchIsOnOnlyForOne) {
    struct Case {
        std::optional<std::string> value;
        bool on;
        bool said;
    } cases[] = {
        {std::nullopt, false, false}, {"", false, false},    {"0", false, false},   {"1", true, false},
        {"yes", false, true},         {"01", false, true},   {"1 ", false, true},   {"2", false, true},
        {"true", false, true},        {"-1", false, true},
    };
    for (const Case& c : cases) {
        ScopedVariable v("VEK_TEST_SWITCH", c.value);
        testing::internal::CaptureStderr();
        bool on = setting_on("vekvideo", "VEK_TEST_SWITCH", "nothing is written");
        std::string said = testing::internal::GetCapturedStderr();
        std::string what = c.value ? "'" + *c.value + "'" : "unset";
        EXPECT_EQ(on, c.on) << what;
        if (c.said)
            EXPECT_EQ(said, "vekvideo: VEK_TEST_SWITCH=" + what + " is not 0 or 1; ignored, nothing is written\n");
        else
            EXPECT_EQ(said, "") << what;
    }
}

TEST(Settings, ChoicesAreListedAsASentenceSays) {
    EXPECT_EQ(setting_choices_text({{"a", 0}}), "a");
    EXPECT_EQ(setting_choices_text({{"a", 0}, {"b", 1}}), "a or b");
    EXPECT_EQ(setting_choices_text({{"a", 0}, {"b", 1}, {"c", 2}}), "a, b or c");
}

}  // namespace
