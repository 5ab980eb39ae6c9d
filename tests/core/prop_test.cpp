#include "core/prop.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace {

struct PropCase {
    const char* name;
    std::string file;
    std::array<int32_t, PROP_COUNT> expected;  // width, height, flip, buffer, scale, fps, fullscreen, threads,
                                                 // motion, contrast
};

constexpr int32_t U = -1;  // unset

const PropCase prop_cases[] = {
    {"LinesWithEndMark", "width 640\nheight 480\n@\n", {640, 480, U, U, U, U, U, U, U, U}},
    {"AllFourKeys", "width 800\nheight 600\nflip 1\nbuffer 4096\n@", {800, 600, 1, 4096, U, U, U, U, U, U}},
    {"ScaleAndFrameRate", "scale 2\nfps 144\n@", {U, U, U, U, 2, 144, U, U, U, U}},
    {"FullScreen", "fullscreen 1\n@", {U, U, U, U, U, U, 1, U, U, U}},
    {"Threads", "threads 3\n@", {U, U, U, U, U, U, U, 3, U, U}},
    {"MotionAndContrast", "motion 0\ncontrast 1\n@", {U, U, U, U, U, U, U, U, 0, 1}},
    {"CrLfLines", "width 320\r\nheight 200\r\n@\r\n", {320, 200, U, U, U, U, U, U, U, U}},
    {"TabSeparates", "buffer\t2048\n@", {U, U, U, 2048, U, U, U, U, U, U}},
    {"CapitalKeySetsNothing", "Width 640\n@", {U, U, U, U, U, U, U, U, U, U}},
    {"EqualsWithoutSpaceSetsNothing", "width=640\n@", {U, U, U, U, U, U, U, U, U, U}},
    {"EqualsAfterSpaceIsSkipped", "width = 640\n@", {640, U, U, U, U, U, U, U, U, U}},
    {"LaterNumberOverwrites", "width 640 480\n@", {480, U, U, U, U, U, U, U, U, U}},
    {"UnknownWordKeepsTarget", "width 640\nsize 5\n@", {5, U, U, U, U, U, U, U, U, U}},
    {"NumberBeforeAnyKeyDropped", "12 width 640\n@", {640, U, U, U, U, U, U, U, U, U}},
    {"MinusSignSkipped", "width -20\n@", {20, U, U, U, U, U, U, U, U, U}},
    {"SlashAfterNumberIsLost", "width 640/ comment 77\n@", {77, U, U, U, U, U, U, U, U, U}},
    {"CommentHidesKeysAndEndMark", "/ width 1 @ height 2\nheight 3\n@", {U, 3, U, U, U, U, U, U, U, U}},
    {"EndMarkStopsReading", "width 1\n@\nheight 2\n", {1, U, U, U, U, U, U, U, U, U}},
    {"EndMarkAfterNumberIsConsumed", "width 1@height 2\n", {1, 2, U, U, U, U, U, U, U, U}},
    {"NoEndMarkStopsAtEndOfFile", "width 640\nheight 480", {640, 480, U, U, U, U, U, U, U, U}},
    {"EndOfFileInsideWord", "width 640\nheig", {640, U, U, U, U, U, U, U, U, U}},
    {"EndOfFileInComment", "height 7\n/ width 9", {U, 7, U, U, U, U, U, U, U, U}},
    {"EmptyFile", "", {U, U, U, U, U, U, U, U, U, U}},
    {"HugeNumberSaturates", "width 99999999999999999999\n@", {INT32_MAX, U, U, U, U, U, U, U, U, U}},
    {"LargestInt32Kept", "width 2147483647\n@", {INT32_MAX, U, U, U, U, U, U, U, U, U}},
    {"HighBytesSkipped", "\xC0\xFFwidth 64\n@", {64, U, U, U, U, U, U, U, U, U}},
    {"ZeroStoredAsRead", "height 0\n@", {U, 0, U, U, U, U, U, U, U, U}},
    // A 128-byte word ends by length; the byte after it starts the number.
    {"WordEndsAfter128Bytes", "buffer 1 " + std::string(128, 'q') + "9\n@", {U, U, U, 9, U, U, U, U, U, U}},
};

void PrintTo(const PropCase& c, std::ostream* os) { *os << c.name; }

class PropFile : public testing::TestWithParam<PropCase> {};

TEST_P(PropFile, ReadsAsTheGrammarSays)
{
    TempWorkDir dir;
    write_file("prop_config", GetParam().file);
    prop_read("prop_config");
    for (int i = 0; i < PROP_COUNT; ++i)
        EXPECT_EQ(prop_get(i), GetParam().expected[i]) << "index " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, PropFile, testing::ValuesIn(prop_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PropFileMissing, EveryPropertyUnsetEvenAfterAnEarlierRead)
{
    TempWorkDir dir;
    write_file("prop_config", "width 640\n@");
    prop_read("prop_config");
    ASSERT_EQ(prop_get(PROP_WIDTH), 640);
    prop_read("no_such_file");
    for (int i = 0; i < PROP_COUNT; ++i)
        EXPECT_EQ(prop_get(i), -1);
}

// Only the first PROP_FILE_LIMIT bytes are read: a key just inside counts, one beyond is
// ignored as after an end mark.
TEST(PropFileLimit, BytesBeyondTheLimitAreIgnored)
{
    TempWorkDir dir;
    const std::string last = "height 7 ";
    const std::string padding(PROP_FILE_LIMIT - 10 - last.size(), ' ');
    write_file("prop_config", "width 640\n" + padding + last + "fps 99\n@");
    prop_read("prop_config");
    EXPECT_EQ(prop_get(PROP_WIDTH), 640);
    EXPECT_EQ(prop_get(PROP_HEIGHT), 7);
    EXPECT_EQ(prop_get(PROP_FPS), -1);
}

// A directory, a FIFO or a device in the file's place is not read, and the read returns
// at once: /dev/zero would never end and a FIFO would wait for a writer.
TEST(PropFileNotRegular, EveryPropertyUnset)
{
    const struct {
        const char* what;
        void (*make)();
    } cases[] = {
        {"directory", [] { std::filesystem::create_directory("prop_config"); }},
        {"fifo", [] { ASSERT_EQ(mkfifo("prop_config", 0644), 0); }},
        {"link to /dev/zero", [] { std::filesystem::create_symlink("/dev/zero", "prop_config"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempWorkDir dir;
        write_file("earlier", "width 640\n@");
        prop_read("earlier");
        c.make();
        prop_read("prop_config");
        for (int i = 0; i < PROP_COUNT; ++i)
            EXPECT_EQ(prop_get(i), -1) << "index " << i;
    }
}

// The command line's settings win over the file's, and a read of the file starts afresh.
TEST(PropSet, OverridesTheFileUntilTheNextRead)
{
    TempWorkDir dir;
    write_file("prop_config", "scale 2\nfps 144\n@");
    prop_read("prop_config");
    prop_set(PROP_SCALE, 3);
    prop_set(PROP_FULLSCREEN, 0);
    prop_set(PROP_COUNT, 9);  // outside the table: nothing
    EXPECT_EQ(prop_get(PROP_SCALE), 3);
    EXPECT_EQ(prop_get(PROP_FPS), 144);
    EXPECT_EQ(prop_get(PROP_FULLSCREEN), 0);
    prop_read("prop_config");
    EXPECT_EQ(prop_get(PROP_SCALE), 2);
    EXPECT_EQ(prop_get(PROP_FULLSCREEN), -1);
}

}  // namespace
