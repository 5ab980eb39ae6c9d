// The command line as a user gives it: wellnote started with flags in a real X server. An
// answer (--help, --version) or a bad flag ends the program at once with nothing started;
// each flag that sets something shows on the window, on the screen or on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/pages.h"
#include "harness.h"
#include "support/jpeg_encode.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What a run that started writes in its working folder: none of it may be there after an
// answer or a refused flag.
constexpr const char* RUN_FILES[] = {"log.txt", "run.lock", "mem_dynamic", "mem_storage"};

std::string test_name(std::string name)
{
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

// The version as the build gives it, its dots matched as dots.
std::string version_pattern()
{
    return std::regex_replace(OMBREL_VERSION, std::regex("\\."), "\\.");
}

struct AnswerCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string output;  // standard output, whole, as a regular expression
    std::string errors;  // standard error, whole
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

const std::string DATE = "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] [0-9]{4}";
const std::string VERSION = version_pattern();

const AnswerCase ANSWER_CASES[] = {
    {"version", {"--version"}, 0, "wellnote " + VERSION + " \\(Ombrel Engine " + VERSION + ", built " + DATE + "\\)\n",
     ""},
    {"help", {"--help"}, 0, "usage: wellnote \\[FLAG\\]\\.\\.\\.\n(  --[a-z]+( [A-Z]+)? +[^\n]+\n){11}", ""},
    {"help among other flags", {"--scale", "2", "--help"}, 0, "usage: wellnote [^]*", ""},
    {"unknown flag", {"--sound"}, 2, "", "wellnote: unknown flag '--sound' (wellnote --help lists the flags)\n"},
    {"a word that is no flag", {"data"}, 2, "", "wellnote: unknown flag 'data' (wellnote --help lists the flags)\n"},
    {"scale out of range", {"--scale", "9"}, 2, "", "wellnote: --scale takes a whole number from 1 to 8, not '9'\n"},
    {"fps out of range", {"--fps", "10"}, 2, "", "wellnote: --fps takes a whole number from 15 to 240, not '10'\n"},
    {"scale missing its value", {"--scale"}, 2, "", "wellnote: --scale needs a whole number from 1 to 8\n"},
    {"data missing its value", {"--data", "--nosound"}, 2, "", "wellnote: --data needs a folder\n"},
    {"data not a folder", {"--data", "nowhere"}, 2, "", "wellnote: --data: 'nowhere' is not a folder\n"},
    {"config not a file", {"--config", "nowhere"}, 2, "",
     "wellnote: --config: cannot read 'nowhere' (missing or not permitted)\n"},
    {"a bad flag beside help", {"--help", "--fps", "300"}, 2, "",
     "wellnote: --fps takes a whole number from 15 to 240, not '300'\n"},
};

class FlagsAnswer : public testing::TestWithParam<AnswerCase> {};

// The program ends within a second with the answer or the one line, and leaves nothing
// of a run: no window, no log, no lock, no marker file.
TEST_P(FlagsAnswer, EndsAtOnceWithNothingStarted)
{
    const AnswerCase& c = GetParam();
    E2eOptions options;
    options.data_dir = E2E_DATA_DIR;
    options.arguments = c.arguments;
    E2eRun run(options);
    ASSERT_TRUE(run.start());
    EXPECT_EQ(run.wait_exit(1s), std::optional<int>(c.status)) << run.describe();
    EXPECT_TRUE(std::regex_match(run.output(), std::regex(c.output))) << run.output();
    EXPECT_EQ(run.errors(), c.errors);
    EXPECT_EQ(run.find_window(0ms), 0u);
    for (const char* name : RUN_FILES)
        EXPECT_FALSE(run.file_exists(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, FlagsAnswer, testing::ValuesIn(ANSWER_CASES),
                         [](const auto& info) { return test_name(info.param.name); });

struct SizeCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string prop_config;  // the working folder's property file; empty: none
    int width;                // the window's client area
    int height;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

// The file "settings/other" in the working folder holds "width 400 height 200".
const SizeCase SIZE_CASES[] = {
    {"no flags", {}, "", 640, 300},
    {"scale 2", {"--scale", "2"}, "", 1280, 600},
    {"the flag wins over the file's scale", {"--scale", "2"}, "scale 3\n@\n", 1280, 600},
    {"the file's scale without the flag", {"--window"}, "scale 2\n@\n", 1280, 600},
    {"config names another file", {"--config", "settings/other"}, "width 320\nheight 240\n@\n", 400, 200},
    {"config and scale", {"--scale", "2", "--config", "settings/other"}, "", 800, 400},
};

class FlagsWindow : public testing::TestWithParam<SizeCase> {};

TEST_P(FlagsWindow, HasTheSizeTheFlagsAskFor)
{
    const SizeCase& c = GetParam();
    E2eOptions options;
    options.data_dir = E2E_DATA_DIR;
    options.arguments = c.arguments;
    options.prop_config = c.prop_config;
    E2eRun run(options);
    fs::create_directory(run.work_dir() / "settings");
    write_file(run.work_dir() / "settings/other", "width 400\nheight 200\n@\n");
    ASSERT_TRUE(run.start());
    ASSERT_NE(run.find_window(), 0u) << run.describe();
    int x, y, width = 0, height = 0;
    ASSERT_TRUE(run.client_geometry(&x, &y, &width, &height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    ASSERT_TRUE(run.close_window());
    EXPECT_EQ(run.wait_exit(), 0) << run.describe();
    EXPECT_EQ(run.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, FlagsWindow, testing::ValuesIn(SIZE_CASES),
                         [](const auto& info) { return test_name(info.param.name); });

// A data folder elsewhere, copied from the built one with the introduction's background
// changed, and no data/ in the working folder at all: the introduction shows the changed
// picture exactly as `ombrel shot` composes it from that folder, every picture and track
// is found there (standard error names none), and the music plays from there (a missing
// track would write "eof" every frame).
TEST(FlagsData, ShowsAndPlaysTheOtherFolder)
{
    if (!fs::exists(fs::path(E2E_DATA_DIR) / "cover.jpg"))
        GTEST_SKIP() << "the presentation's data is not built in " << E2E_DATA_DIR;
    constexpr int INTRO_PAGE = MENU_PAGES[0];
    E2eOptions options;
    options.audio_driver = "disk";
    options.arguments = {"--data", "elsewhere"};
    E2eRun run(options);
    const fs::path other = run.work_dir() / "elsewhere";
    fs::copy(E2E_DATA_DIR, other);
    const std::string background = PAGE_TABLE[INTRO_PAGE].background;
    fs::remove(other / background);
    ASSERT_TRUE(jpeg_encode_file((other / background).string(), 640, 256, [](int x, int y) {
        return uint32_t((x & 255) << 16 | (y & 255) << 8 | 0x40);
    }));
    const std::optional<Picture> changed = e2e_shot(other, INTRO_PAGE, run.work_dir() / "changed.ppm");
    const std::optional<Picture> built = e2e_shot(E2E_DATA_DIR, INTRO_PAGE, run.work_dir() / "built.ppm");
    ASSERT_TRUE(changed && built);
    ASSERT_NE(changed->pixels, built->pixels) << "the changed picture shows on the page";

    ASSERT_TRUE(run.start());
    ASSERT_NE(run.find_window(), 0u) << run.describe();
    ASSERT_TRUE(run.wait_for_log("MAIN: set palette")) << run.describe();
    run.click(320, menu_row_top(0) + MENU_ROW_HEIGHT / 2);
    const bool shown = e2e_wait(
        [&] {
            const std::optional<Picture> seen = run.screenshot_picture();
            return seen && seen->pixels == changed->pixels;
        },
        5s, 100ms);
    EXPECT_TRUE(shown) << "the window does not show the other folder's introduction\n" << run.describe();
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(run.close_window());
    EXPECT_EQ(run.wait_exit(), 0) << run.describe();
    EXPECT_EQ(run.errors(), "");
    const std::vector<std::string> lines = run.log_texts();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "eof"), 0) << run.describe();
    EXPECT_GT(fs::file_size(run.audio_file()), 0u);
}

// The sound as each start meets it. SDL's disk driver stands for a device that opens (its
// capture file is made when it does); the ALSA driver, on a machine without a sound card,
// for none: the sentence, then the box over the window, and none of ALSA's own lines unless
// OMBREL_SOUND_DEBUG=1 asks for them. --nosound opens nothing and shows no box.
const std::string NO_DEVICE_LINE = "sound: no sound device could be opened; the presentation goes on without sound "
                                   "(--nosound starts it silently, without the box)\n";
const std::string BOX_LINE = "Harmalt Error: DSound: DirectSoundCreate error\n";
constexpr const char* BOX_TITLE = "Harmalt Error";

struct SoundCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* audio_driver;
    bool sound_debug;
    bool box;
    std::string errors;  // standard error, whole; with sound_debug, what it ends with
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

const SoundCase SOUND_CASES[] = {
    {"a device", {}, "disk", false, false, ""},
    {"a device and nosound", {"--nosound"}, "disk", false, false, ""},
    {"no sound card", {}, "alsa", false, true, NO_DEVICE_LINE + BOX_LINE},
    {"no sound card, ALSA's lines asked for", {}, "alsa", true, true, NO_DEVICE_LINE + BOX_LINE},
    {"no sound card and nosound", {"--nosound"}, "alsa", false, false, ""},
};

class FlagsSound : public testing::TestWithParam<SoundCase> {};

// Whole rectangles: the box lies inside the window, centred across it.
void expect_box_over_window(E2eRun& run, unsigned long box)
{
    int wx, wy, ww = 0, wh = 0, bx, by, bw = 0, bh = 0;
    ASSERT_TRUE(run.client_geometry(&wx, &wy, &ww, &wh));
    ASSERT_TRUE(run.geometry_of(box, &bx, &by, &bw, &bh));
    std::printf("[ box ] window %dx%d+%d+%d, box %dx%d+%d+%d\n", ww, wh, wx, wy, bw, bh, bx, by);
    EXPECT_GE(bx, wx);
    EXPECT_GE(by, wy);
    EXPECT_LE(bx + bw, wx + ww);
    EXPECT_LE(by + bh, wy + wh);
    EXPECT_LE(std::abs((bx + bw / 2) - (wx + ww / 2)), 1);
}

TEST_P(FlagsSound, SaysWhatItMeansAndShowsTheBoxOverTheWindow)
{
    const SoundCase& c = GetParam();
    if (std::string(c.audio_driver) == "alsa" && fs::exists("/dev/snd"))
        GTEST_SKIP() << "this machine has a sound card for ALSA to open";
    E2eOptions options;
    options.data_dir = E2E_DATA_DIR;
    options.arguments = c.arguments;
    options.audio_driver = c.audio_driver;
    if (c.sound_debug)
        options.environment = {{"OMBREL_SOUND_DEBUG", "1"}};
    E2eRun run(options);
    ASSERT_TRUE(run.start());
    ASSERT_NE(run.find_window(), 0u) << run.describe();
    if (c.box) {
        const unsigned long box = e2e_find_top_window(BOX_TITLE, 10s);
        ASSERT_NE(box, 0u) << run.describe();
        expect_box_over_window(run, box);
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", box);
        ASSERT_EQ(e2e_command({"xdotool", "key", "--window", id, "Return"}), 0);
    } else {
        EXPECT_EQ(e2e_find_top_window(BOX_TITLE, 1500ms), 0u) << run.describe();
    }
    ASSERT_TRUE(run.wait_for_log("MAIN: set palette")) << run.describe();
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(run.close_window());
    EXPECT_EQ(run.wait_exit(), 0) << run.describe();
    const std::string errors = run.errors();
    if (c.sound_debug) {
        EXPECT_EQ(errors.rfind("ALSA lib ", 0), 0u) << errors;
        EXPECT_TRUE(errors.size() >= c.errors.size() && errors.ends_with(c.errors)) << errors;
    } else {
        EXPECT_EQ(errors, c.errors);
    }
    if (std::string(c.audio_driver) == "disk") {
        EXPECT_EQ(fs::exists(run.audio_file()), c.arguments.empty()) << "the device is opened only without --nosound";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FlagsSound, testing::ValuesIn(SOUND_CASES),
                         [](const auto& info) { return test_name(info.param.name); });

}  // namespace
