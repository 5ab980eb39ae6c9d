// The command line's parse: each line of arguments and what it gives, the settings start-up
// takes over the property file's or the one line that refuses it.
#include "app/flags.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

constexpr int32_t U = -1;  // left to the property file
using Settings = std::array<int32_t, PROP_COUNT>;  // width, height, flip, buffer, scale, fps, fullscreen, threads,
                                                   // motion, contrast

struct FlagsCase {
    const char* name;
    std::vector<const char*> arguments;  // after the program's name
    FlagsOutcome outcome;
    std::string error;  // FLAGS_BAD's line
    Settings settings = {U, U, U, U, U, U, U, U, U, U};
    bool nosound = false;
    const char* data = nullptr;
    const char* config = nullptr;
};

void PrintTo(const FlagsCase& c, std::ostream* os) { *os << c.name; }

// Each case runs in a folder that holds the folder "pictures", the file "settings", the
// folder "settings.d" and the FIFO "pipe".
const FlagsCase FLAGS_CASES[] = {
    {"NoFlags", {}, FLAGS_RUN, ""},
    {"ScaleAndFps", {"--scale", "2", "--fps", "30"}, FLAGS_RUN, "", {U, U, U, U, 2, 30, U, U, U, U}},
    {"RangeEnds", {"--scale", "1", "--fps", "15", "--scale", "8", "--fps", "240"}, FLAGS_RUN, "",
     {U, U, U, U, 8, 240, U, U, U, U}},
    {"LeadingZeros", {"--scale", "03"}, FLAGS_RUN, "", {U, U, U, U, 3, U, U, U, U, U}},
    {"FullScreen", {"--fullscreen"}, FLAGS_RUN, "", {U, U, U, U, U, U, 1, U, U, U}},
    {"LaterFlagWins", {"--fullscreen", "--window"}, FLAGS_RUN, "", {U, U, U, U, U, U, 0, U, U, U}},
    {"MotionAndContrast", {"--motion", "0", "--contrast", "1"}, FLAGS_RUN, "", {U, U, U, U, U, U, U, U, 0, 1}},
    {"NoSound", {"--nosound"}, FLAGS_RUN, "", {U, U, U, U, U, U, U, U, U, U}, true},
    {"DataAndConfig", {"--data", "pictures", "--config", "settings"}, FLAGS_RUN, "", {U, U, U, U, U, U, U, U, U, U},
     false, "pictures", "settings"},
    {"Help", {"--help"}, FLAGS_HELP, ""},
    {"Version", {"--version"}, FLAGS_VERSION, ""},
    {"FirstAnswerWins", {"--scale", "2", "--version", "--help"}, FLAGS_VERSION, "", {U, U, U, U, 2, U, U, U, U, U}},
    {"UnknownFlag", {"--sound"}, FLAGS_BAD, "wellnote: unknown flag '--sound' (wellnote --help lists the flags)"},
    {"NotAFlag", {"data"}, FLAGS_BAD, "wellnote: unknown flag 'data' (wellnote --help lists the flags)"},
    {"ValueJoinedByEquals", {"--scale=2"}, FLAGS_BAD,
     "wellnote: unknown flag '--scale=2' (wellnote --help lists the flags)"},
    {"ShortForm", {"-h"}, FLAGS_BAD, "wellnote: unknown flag '-h' (wellnote --help lists the flags)"},
    {"BadFlagBeatsHelp", {"--help", "--fps", "10"}, FLAGS_BAD,
     "wellnote: --fps takes a whole number from 15 to 240, not '10'"},
    {"ScaleMissing", {"--scale"}, FLAGS_BAD, "wellnote: --scale needs a whole number from 1 to 8"},
    {"ScaleBeforeAFlag", {"--scale", "--nosound"}, FLAGS_BAD, "wellnote: --scale needs a whole number from 1 to 8"},
    {"ScaleZero", {"--scale", "0"}, FLAGS_BAD, "wellnote: --scale takes a whole number from 1 to 8, not '0'"},
    {"ScaleNine", {"--scale", "9"}, FLAGS_BAD, "wellnote: --scale takes a whole number from 1 to 8, not '9'"},
    {"ScaleNegative", {"--scale", "-2"}, FLAGS_BAD, "wellnote: --scale takes a whole number from 1 to 8, not '-2'"},
    {"ScaleSigned", {"--scale", "+2"}, FLAGS_BAD, "wellnote: --scale takes a whole number from 1 to 8, not '+2'"},
    {"ScaleWithUnit", {"--scale", "2x"}, FLAGS_BAD, "wellnote: --scale takes a whole number from 1 to 8, not '2x'"},
    {"ScaleEmpty", {"--scale", ""}, FLAGS_BAD, "wellnote: --scale takes a whole number from 1 to 8, not ''"},
    {"ScalePastInt32", {"--scale", "4294967298"}, FLAGS_BAD,
     "wellnote: --scale takes a whole number from 1 to 8, not '4294967298'"},
    {"FpsBelow", {"--fps", "14"}, FLAGS_BAD, "wellnote: --fps takes a whole number from 15 to 240, not '14'"},
    {"FpsAbove", {"--fps", "241"}, FLAGS_BAD, "wellnote: --fps takes a whole number from 15 to 240, not '241'"},
    {"MotionTwo", {"--motion", "2"}, FLAGS_BAD, "wellnote: --motion takes a whole number from 0 to 1, not '2'"},
    {"ContrastMissing", {"--contrast"}, FLAGS_BAD, "wellnote: --contrast needs a whole number from 0 to 1"},
    {"DataMissing", {"--data"}, FLAGS_BAD, "wellnote: --data needs a folder"},
    {"DataNoSuchFolder", {"--data", "elsewhere"}, FLAGS_BAD, "wellnote: --data: 'elsewhere' is not a folder"},
    {"DataIsAFile", {"--data", "settings"}, FLAGS_BAD, "wellnote: --data: 'settings' is not a folder"},
    {"ConfigMissing", {"--config"}, FLAGS_BAD, "wellnote: --config needs a file"},
    {"ConfigNoSuchFile", {"--config", "elsewhere"}, FLAGS_BAD,
     "wellnote: --config: cannot read 'elsewhere' (missing or not permitted)"},
    {"ConfigIsAFolder", {"--config", "settings.d"}, FLAGS_BAD,
     "wellnote: --config: cannot read 'settings.d' (a folder)"},
    {"ConfigIsAFifo", {"--config", "pipe"}, FLAGS_BAD, "wellnote: --config: cannot read 'pipe' (not a regular file)"},
};

class FlagsParse : public testing::TestWithParam<FlagsCase> {};

TEST_P(FlagsParse, GivesTheSettingsOrOneLine)
{
    const FlagsCase& c = GetParam();
    TempWorkDir dir;
    std::filesystem::create_directory("pictures");
    std::filesystem::create_directory("settings.d");
    write_file("settings", "scale 3\n@\n");
    ASSERT_EQ(mkfifo("pipe", 0644), 0);
    std::vector<const char*> argv = {"wellnote"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());

    // What an earlier parse left is never kept.
    Flags flags = flags_unset();
    flags.settings[PROP_WIDTH] = 800;
    flags.nosound = true;
    const FlagsResult result = flags_parse(int(argv.size()), argv.data(), &flags);

    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.error, c.error);
    if (c.outcome == FLAGS_BAD)
        return;
    EXPECT_EQ(std::to_array(flags.settings), c.settings);
    EXPECT_EQ(flags.nosound, c.nosound);
    EXPECT_STREQ(flags.data, c.data);
    EXPECT_STREQ(flags.config, c.config);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlagsParse, testing::ValuesIn(FLAGS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The answers as the entry points print them: a bad flag's line, for standard error, with
// status 2; the help, a usage line and one line per flag with the number flags' ranges,
// for standard output with status 0. The version line is the end-to-end test's.
TEST(FlagsAnswer, PrintsTheLineAndTheHelp)
{
    char out[FLAGS_ANSWER_BYTES];
    FlagsResult bad{FLAGS_BAD, "wellnote: --fps needs a whole number from 15 to 240"};
    EXPECT_EQ(flags_answer(bad, out, sizeof out), 2);
    EXPECT_STREQ(out, "wellnote: --fps needs a whole number from 15 to 240\n");

    EXPECT_EQ(flags_answer(FlagsResult{FLAGS_HELP, ""}, out, sizeof out), 0);
    const std::string help = out;
    EXPECT_EQ(help.rfind("usage: wellnote [FLAG]...\n", 0), 0u) << help;
    for (const char* line : {"  --help  ", "  --version  ", "  --fullscreen  ", "  --window  ", "  --scale N  ",
                             "  --fps N  ", "  --motion N  ", "  --contrast N  ", "  --nosound  ", "  --data DIR  ",
                             "  --config FILE  "})
        EXPECT_NE(help.find(std::string("\n") + line), std::string::npos) << line << " in\n" << help;
    EXPECT_NE(help.find(", 1 to 8\n"), std::string::npos) << help;
    EXPECT_NE(help.find(", 15 to 240\n"), std::string::npos) << help;
    EXPECT_NE(help.find(", 0 to 1\n"), std::string::npos) << help;
    EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 12) << help;
}

}  // namespace
