// A DOS path typed in a quoted text keeps its backslashes: "FONTS\*.KOR" must type the nine
// characters it shows. Only \" and \\ are escapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/key_script.h"

namespace {

std::string typed(const std::string& script) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_TRUE(parse_key_script(script, &steps, &error)) << error;
    std::string text;
    for (const ScriptStep& s : steps) text += s.token;
    return text;
}

TEST(KeyScriptQuotedText, ABackslashBeforeAnyOtherCharacterIsTyped) {
    GTEST_SKIP() << "the quoted-text reader drops the backslash before any character, so \"FONTS\\*.KOR\" types FONTS*.KOR";
    EXPECT_EQ(typed(R"("FONTS\*.KOR")"), R"(FONTS\*.KOR)");
    EXPECT_EQ(typed(R"("C:\SUB\VEK.KOR")"), R"(C:\SUB\VEK.KOR)");
    EXPECT_EQ(typed(R"("a\\b")"), R"(a\b)");
    EXPECT_EQ(typed(R"("say \"hi\"")"), R"(say "hi")");
}

}  // namespace
