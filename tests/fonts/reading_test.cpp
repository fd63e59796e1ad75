// The Korean fonts read by a reader we did not write: Tesseract OCR reads our prose text
// (tests/fonts/data/reading-prose.txt) drawn in each shipped Baekmuk font and in a font
// imported from Nanum Gothic, and in their sources, through scripts/reading-bench.py (the
// text drawn by fontgen sheet --plain, enlarged smoothly, read with -l kor --psm 6 on one
// thread, syllables aligned by edit distance), in lines of 30 characters (the benchmark also
// reads two other layouts).
//
// Each font must read nearly as well as its source: the composed-glyph form shares one
// initial-plus-vowel part among all finals and one final among the vowels of a set, where
// Baekmuk and an outline font draw every syllable in its own proportions, so some loss is the
// form's. Measured (prose, lines of 30, share of syllables read right, source / font):
// Batang 94.5 / 93.9, Gulim 95.4 / 93.5, Dotum 97.9 / 93.9, Headline 92.3 / 90.8, Nanum
// Gothic 98.5 / 96.7 (before the parts took back strokes the fit had left out: 91.4, 90.5,
// 91.2, 90.8, 96.9). The margins, 8 points for Baekmuk and 3 for Nanum Gothic, are the
// largest loss measured (6.7, 1.6) and 1.3 points more: a font's reading moves by up to 1.4
// points between layouts of the same text, so a change of a few pixels may move it as much.
// And each must read at least as well as the same font made with the repairs judged by
// differing pixels alone (VEK_FONTGEN_LOOSE=hamming, what fontgen made before: 87.1, 87.6,
// 88.1, 84.8, 70.0): those repairs draw strokes a second time and clumps.
#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "support/machine.h"
#include "support/run_program.h"

namespace {

bool have_tesseract() {
    return std::system("command -v tesseract >/dev/null 2>&1 && tesseract --list-langs 2>/dev/null | grep -qx kor && "
                       "command -v convert >/dev/null 2>&1 && command -v python3 >/dev/null 2>&1") == 0;
}

const std::string PROSE = std::string(VEK_SOURCE_DIR) + "/tests/fonts/data/reading-prose.txt";
const std::string A_FINALS = std::string(VEK_SOURCE_DIR) + "/tests/fonts/data/reading-a-finals.txt";
const std::string NIEUN = std::string(VEK_SOURCE_DIR) + "/tests/fonts/data/reading-nieun.txt";

struct Reading {
    double share = -1;  // percent of the prose's syllables read right
    int total = 0;      // the prose's syllables
    std::string failure;
};

// How well Tesseract reads the text (a file) drawn in font, in lines of per_line characters
// (a list: the shares averaged); run from directory (the script works in a temporary
// directory of its own).
Reading read_text(const std::string& font, const std::string& text, const std::string& directory,
                  const std::vector<std::string>& options = {}, const std::string& per_line = "30") {
    std::vector<std::string> args = {std::string(VEK_SOURCE_DIR) + "/scripts/reading-bench.py", "read", font, text};
    args.insert(args.end(), options.begin(), options.end());
    RunOptions o;
    o.executable = "/usr/bin/python3";
    o.timeout_seconds = 280;
    ProgramResult r = run_program("python3", args, directory, {std::string("VEK_BUILD=") + VEK_BUILD_DIR, "READING_PER_LINE=" + per_line}, o);
    Reading reading;
    if (r.status != 0) {
        reading.failure = "status " + std::to_string(r.status) + ": " + r.err;
        return reading;
    }
    double right = 0;
    std::istringstream in(r.out);
    in >> right >> reading.total >> reading.share;
    return reading;
}

Reading read_prose(const std::string& font, const std::string& directory, const std::vector<std::string>& options = {}) {
    return read_text(font, PROSE, directory, options, "30");
}

struct NearSource {
    std::string font, source, text;
    std::vector<std::string> source_options = {};  // "--unscaled" for a bitmap source
    std::string per_line = "30";
    int min_total = 100;         // syllables the text must give, read in both
    double source_floor = 85.0;  // the reader must read the source itself this well
    double margin = 0.0;         // the font may read this many points below its source
};

// Reads the text in the font and in its source side by side, and expects the font within the
// margin of the source.
void expect_reads_near_source(const NearSource& c) {
    TempDir dir;
    const std::string work = dir.path();
    auto font = std::async(std::launch::async, [&] { return read_text(c.font, c.text, work, {}, c.per_line); });
    auto source = std::async(std::launch::async, [&] { return read_text(c.source, c.text, work, c.source_options, c.per_line); });
    const Reading f = font.get(), s = source.get();
    for (const Reading* r : {&f, &s}) {
        EXPECT_EQ(r->failure, "") << c.font;
        EXPECT_GT(r->total, c.min_total) << c.font;
    }
    std::printf("%s: source %.1f %%, font %.1f %%\n", c.font.c_str(), s.share, f.share);
    EXPECT_GT(s.share, c.source_floor) << c.font << ": the reader should read the source itself well";
    EXPECT_GE(f.share, s.share - c.margin) << c.font;
}

struct ReadCase {
    std::string name;     // the font as fontgen makes it now
    std::string old_way;  // the same font made with the repairs by differing pixels
    std::string source;
    std::vector<std::string> source_options;
    double margin;
};

TEST(Reading, FontsReadNearlyAsWellAsTheirSourcesAndBetterThanBefore) {
    if (!have_tesseract())
        GTEST_SKIP() << "tesseract with its Korean data (tesseract-ocr, tesseract-ocr-kor), ImageMagick's convert or "
                        "python3 is missing: scripts/install-deps.sh test installs them";
    TempDir dir;
    RunOptions o;
    o.timeout_seconds = 280;
    ProgramResult old_fonts = run_program("fontgen", {"--out", dir.file("old")}, dir.path(), {"VEK_FONTGEN_LOOSE=hamming"}, o);
    ASSERT_EQ(old_fonts.status, 0) << old_fonts.err;
    const std::string nanum = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";
    ProgramResult now = run_program("fontgen", {"import", nanum, "-o", dir.file("NANUM.KOR"), "--form", "composed"},
                                    dir.path(), {}, o);
    ASSERT_EQ(now.status, 0) << now.err;
    ProgramResult old = run_program("fontgen", {"import", nanum, "-o", dir.file("old/NANUM.KOR"), "--form", "composed"},
                                    dir.path(), {"VEK_FONTGEN_LOOSE=hamming"}, o);
    ASSERT_EQ(old.status, 0) << old.err;

    const std::string home = VEK_HOME_DIR, baekmuk = "/usr/share/fonts/X11/75dpi/";
    std::vector<ReadCase> cases;
    for (const auto& [name, pcf] : std::vector<std::pair<std::string, std::string>>{
             {"BATANG.KOR", "batang16"}, {"GULIM.KOR", "gulim16"}, {"DOTUM.KOR", "dotum16"}, {"HEADLINE.KOR", "hline16"}})
        cases.push_back({home + "/" + name, dir.file("old/" + name), baekmuk + pcf + ".pcf.gz", {"--unscaled"}, 8.0});
    cases.push_back({dir.file("NANUM.KOR"), dir.file("old/NANUM.KOR"), nanum, {}, 3.0});

    // Every reading at once: each is one process on one thread.
    struct Readings {
        std::future<Reading> font, old_way, source;
    };
    std::vector<Readings> readings;
    const std::string work = dir.path();
    for (const ReadCase& c : cases)
        readings.push_back({std::async(std::launch::async, [&c, work] { return read_prose(c.name, work); }),
                            std::async(std::launch::async, [&c, work] { return read_prose(c.old_way, work); }),
                            std::async(std::launch::async,
                                       [&c, work] { return read_prose(c.source, work, c.source_options); })});
    for (size_t k = 0; k < cases.size(); ++k) {
        const Reading f = readings[k].font.get(), o_w = readings[k].old_way.get(), s = readings[k].source.get();
        for (const Reading* r : {&f, &o_w, &s}) {
            EXPECT_EQ(r->failure, "") << cases[k].name;
            EXPECT_GT(r->total, 1000) << cases[k].name;
        }
        const double font = f.share, old_way = o_w.share, source = s.share;
        std::printf("%s: source %.1f %%, font %.1f %%, before %.1f %%\n", cases[k].name.c_str(), source, font, old_way);
        EXPECT_GT(source, 90.0) << cases[k].source << ": the reader should read the source itself well";
        EXPECT_GE(font, source - cases[k].margin) << cases[k].name;
        EXPECT_GE(font, old_way) << cases[k].name;
    }
}

// The Unifont font of the composed-glyph form against Unifont itself. Its final sets serve
// vowels that Unifont draws a final under in several places, so legibility by differing pixels
// needs repairs; drawn into a final they showed in every syllable of its set (한 read as 판,
// 는 as 눈), and the font read 90.0 % where Unifont reads 93.9 (lines of 30). Its repairs now
// keep the strokes of the syllables seen most often in prose: 93.4 %. The margin, 2 points,
// is the 1.4 points a reading moves between layouts and a little more.
TEST(Reading, UnifontComposedFontReadsNearlyAsWellAsUnifont) {
    if (!have_tesseract())
        GTEST_SKIP() << "tesseract with its Korean data (tesseract-ocr, tesseract-ocr-kor), ImageMagick's convert or "
                        "python3 is missing: scripts/install-deps.sh test installs them";
    expect_reads_near_source({.font = std::string(VEK_HOME_DIR) + "/UNIGLYPH.KOR",
                              .source = "/usr/share/unifont/unifont.hex",
                              .text = PROSE,
                              .min_total = 1000,
                              .source_floor = 90.0,
                              .margin = 2.0});
}

// The same font on words full of ㅜ over a final ㄴ (운 문 분 준 군 눈 둔 순), where its final
// sets are tightest: Unifont lowers that bar over ㄴ, and the ㄴ final ㅜ shares with ㅓ ㅕ ㅟ ㅣ
// cannot carry it without a stray bar in 인 신 전 년. With the bar broken into dots by the
// repairs the font read these words 73.9 % where Unifont reads 91.2 (the mean of lines of 23,
// 30 and 37, as here); with the ㅜ parts drawing the bar on both rows 92.3 %. The margin, 5
// points, leaves room for a layout's slips and none for a bar broken again.
TEST(Reading, UnifontComposedFontReadsTheNieunWordsNearlyAsWellAsUnifont) {
    if (!have_tesseract())
        GTEST_SKIP() << "tesseract with its Korean data (tesseract-ocr, tesseract-ocr-kor), ImageMagick's convert or "
                        "python3 is missing: scripts/install-deps.sh test installs them";
    expect_reads_near_source({.font = std::string(VEK_HOME_DIR) + "/UNIGLYPH.KOR",
                              .source = "/usr/share/unifont/unifont.hex",
                              .text = NIEUN,
                              .per_line = "23,30,37",
                              .margin = 5.0});
}

// Dotum on the words full of ㅜ over a final ㄴ. Baekmuk draws ㅜ's bar a row lower over ㄴ ㅁ
// ㅂ ㅅ ㅇ than over ㄱ ㄹ, and the reader's fit of the one initial-plus-ㅜ part all finals
// share, each pixel by its syllables' votes, kept the bar dotted in every ㅜ with a final
// (운 분 with gaps): the font read these words 86.5 % (lines of 23, 30 and 37) where its
// source reads 95.5. With the bar whole in one row it reads 89.5. The margin, 7.5 points,
// lies between the two.
TEST(Reading, DotumReadsTheNieunWordsWithUsBarWhole) {
    if (!have_tesseract())
        GTEST_SKIP() << "tesseract with its Korean data (tesseract-ocr, tesseract-ocr-kor), ImageMagick's convert or "
                        "python3 is missing: scripts/install-deps.sh test installs them";
    expect_reads_near_source({.font = std::string(VEK_HOME_DIR) + "/DOTUM.KOR",
                              .source = "/usr/share/fonts/X11/75dpi/dotum16.pcf.gz",
                              .text = NIEUN,
                              .source_options = {"--unscaled"},
                              .per_line = "23,30,37",
                              .margin = 7.5});
}

// The syllables of ㅏ with a final, each standing alone (so the reader's language model
// cannot guess them from a word), in the four Baekmuk fonts. The reader's fit of the shared
// initial-plus-vowel parts set each pixel by its syllables' votes, and where Baekmuk draws a
// short stroke a row higher over one final than over another no single row won: Dotum's tick
// of ㅏ was left out of every syllable with a final (한 간 할 read as 힌 긴 힐; the font read
// 53.7 % of this text where its source reads 98.4). Measured now (lines of 30, source / font):
// Batang 95.9 / 91.8, Gulim 88.5 / 74.6 (75.0 before), Dotum 98.4 / 87.7, Headline 95.9 /
// 89.3. The margin, 15 points, is the largest loss (Gulim's, the same before) and a point.
TEST(Reading, SyllablesOfAWithAFinalReadNearlyAsInTheirSources) {
    if (!have_tesseract())
        GTEST_SKIP() << "tesseract with its Korean data (tesseract-ocr, tesseract-ocr-kor), ImageMagick's convert or "
                        "python3 is missing: scripts/install-deps.sh test installs them";
    TempDir dir;
    const std::string work = dir.path(), home = VEK_HOME_DIR, baekmuk = "/usr/share/fonts/X11/75dpi/";
    struct Readings {
        std::string name;
        std::future<Reading> font, source;
    };
    std::vector<Readings> readings;
    for (const auto& [name, pcf] : std::vector<std::pair<std::string, std::string>>{
             {"BATANG.KOR", "batang16"}, {"GULIM.KOR", "gulim16"}, {"DOTUM.KOR", "dotum16"}, {"HEADLINE.KOR", "hline16"}}) {
        const std::string font = home + "/" + name, source = baekmuk + pcf + ".pcf.gz";
        readings.push_back({name, std::async(std::launch::async, [font, work] { return read_text(font, A_FINALS, work); }),
                            std::async(std::launch::async,
                                       [source, work] { return read_text(source, A_FINALS, work, {"--unscaled"}); })});
    }
    for (Readings& r : readings) {
        const Reading f = r.font.get(), s = r.source.get();
        for (const Reading* one : {&f, &s}) {
            EXPECT_EQ(one->failure, "") << r.name;
            EXPECT_GT(one->total, 100) << r.name;
        }
        std::printf("%s: source %.1f %%, font %.1f %%\n", r.name.c_str(), s.share, f.share);
        EXPECT_GT(s.share, 85.0) << r.name << ": the reader should read the source itself well";
        EXPECT_GE(f.share, s.share - 15.0) << r.name;
    }
}

}  // namespace
