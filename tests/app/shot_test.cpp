// `ombrel shot`: the PPM it writes equals the screen the real program shows after the same
// inputs (start-up and main loop passes on the fake window back end, with a clock that
// stands still), its refusals with the decoder's reasons, and its bad arguments.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/pages.h"
#include "app/program.h"
#include "app/show.h"
#include "device/window.h"
#include "device/window_fake.h"
#include "image/jpeg.h"
#include "support/jpeg_encode.h"
#include "support/ppm.h"
#include "support/temp_dir.h"

namespace {

// What the program is given before the screen is taken: the pages' pictures are the
// ones below, so page 3 (the introduction, 700 rows) and the cover (page 5) can be shown.
struct ShotCase {
    const char* name;
    const char* prop_config;  // null: none
    std::vector<WindowMessage> (*inputs)();
    uint32_t first_frame_ms;  // the first pass's frame time: the water moves by it in the next
                              // pass, which the pass after it draws
    std::string arguments;    // of `ombrel shot`, after --data data
};

WindowMessage at(uint32_t message, int32_t x, int32_t y, uintptr_t w = 0)
{
    return {&fake_window_handle, message, w, window_pack_position(x, y)};
}

WindowMessage wheel_down()
{
    return {&fake_window_handle, WM_MOUSEWHEEL, uintptr_t(uint16_t(int16_t(-WHEEL_DELTA))) << 16,
            window_pack_position(10, 10)};
}

std::vector<WindowMessage> no_input() { return {}; }

// Press and release on the introduction's menu row, each in a pass of its own.
std::vector<WindowMessage> open_intro()
{
    const int32_t y = menu_row_top(0) + MENU_ROW_HEIGHT / 2;
    return {at(WM_LBUTTONDOWN, 10, y, MK_LBUTTON), at(WM_LBUTTONUP, 10, y)};
}

std::vector<WindowMessage> intro_wheel_once()
{
    std::vector<WindowMessage> messages = open_intro();
    messages.push_back(wheel_down());
    return messages;
}

std::vector<WindowMessage> intro_wheel_past_the_end()
{
    std::vector<WindowMessage> messages = open_intro();
    for (int notch = 0; notch < 20; ++notch)
        messages.push_back(wheel_down());
    return messages;
}

const ShotCase SHOT_CASES[] = {
    {"Cover", nullptr, no_input, 0, "--page 5"},
    {"CoverWaterMoved", nullptr, no_input, 250, "--page 5 --phase-a 3.75 --phase-b 3.75"},
    {"IntroFromTheMenu", nullptr, open_intro, 0, "--page 3"},
    {"IntroOneWheelNotch", nullptr, intro_wheel_once, 0, "--page 3 --scroll -32"},
    {"IntroScrolledPastItsEnd", nullptr, intro_wheel_past_the_end, 0, "--page 3 --scroll -5000"},
    {"SmallScreenCover", "width 320\nheight 200\n@", no_input, 100, "--page 5 --size 320x200 --phase-a 1.5 --phase-b 1.5"},
    {"WideScreenIntro", "width 700\nheight 120\n@", intro_wheel_once, 0, "--page 3 --size 700x120 --scroll -32"},
    // The reader's switches from the settings file: the water that stays at its start, a
    // background at the page's top under a scrolled page, the plain ground.
    {"CoverStill", "motion 0\n@", no_input, 250, "--page 5 --motion 0"},
    {"IntroStillScrolled", "motion 0\n@", intro_wheel_once, 0, "--page 3 --scroll -32 --motion 0"},
    {"CoverPlainGround", "contrast 1\n@", no_input, 250, "--page 5 --contrast 1"},
    {"IntroPlainGroundScrolled", "contrast 1\nmotion 0\n@", intro_wheel_once, 0,
     "--page 3 --scroll -32 --contrast 1 --motion 0"},
};

void PrintTo(const ShotCase& c, std::ostream* out)
{
    *out << c.arguments;
}

class ShotTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory("data");
        const auto grey = [](int g) { return uint32_t(g << 16 | g << 8 | g); };
        jpeg_encode_file("data/loading.jpg", 64, 8, [](int x, int) { return uint32_t(0xC08000 | x); });
        jpeg_encode_file("data/water.jpg", 256, 256, [&](int x, int y) { return grey((x * 3 + y) & 255); });
        jpeg_encode_file("data/water2.jpg", 256, 256, [&](int x, int y) { return grey((x + y * 5) & 255); });
        jpeg_encode_file("data/back1.jpg", 640, 300, [](int x, int y) { return uint32_t(x / 3 << 16 | y << 8 | 99); });
        jpeg_encode_file("data/back4.jpg", 640, 90, [](int x, int y) { return uint32_t(y * 2 << 16 | x / 3 << 8 | 40); });
        jpeg_encode_file("data/cover.jpg", 640, 300, [&](int x, int y) { return grey(x / 40 % 2 ? 128 : 100 + y % 50); });
        jpeg_encode_file("data/intro.jpg", 640, 700, [&](int x, int y) { return grey((x / 8 + y / 8) % 2 ? 128 : 180); });
    }

    int run_shot(const std::string& arguments)
    {
        const std::string command = std::string("'") + OMBREL_TOOL_PATH + "' shot " + arguments + " 2>stderr.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The program's screen after start-up and one pass for each input (and two more),
    // with no sound device and a clock that moves only in the first pass.
    Picture program_screen(const ShotCase& c)
    {
        setenv("SDL_AUDIODRIVER", "ombrel-test-none", 1);
        if (c.prop_config)
            write_file("prop_config", c.prop_config);
        fake_window_reset();
        g_show = SHOW_INITIAL;
        g_device = {};
        g_fake.ticks = 10000;
        start_up();
        g_fake.ticks += c.first_frame_ms;
        main_loop_pass();
        for (const WindowMessage& message : c.inputs()) {
            g_fake.queue.push_back(message);
            main_loop_pass();
        }
        main_loop_pass();
        main_loop_pass();
        Picture screen = ppm_from_screen(g_device.screen, g_device.screen_width, g_device.screen_height);
        shut_down();
        g_show = SHOW_INITIAL;
        g_device = {};
        std::filesystem::remove("prop_config");
        return screen;
    }

    TempWorkDir dir_;
};

class ShotCases : public ShotTest, public testing::WithParamInterface<ShotCase> {};

TEST_P(ShotCases, EqualsTheScreenOfTheProgram)
{
    const ShotCase& c = GetParam();
    const Picture expected = program_screen(c);
    ASSERT_EQ(run_shot("--data data " + c.arguments + " out.ppm"), 0) << read_file("stderr.txt");
    const std::optional<Picture> shot = ppm_read(read_file("out.ppm"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, expected.width);
    EXPECT_EQ(shot->height, expected.height);
    EXPECT_TRUE(shot->pixels == expected.pixels) << c.arguments;
    EXPECT_FALSE(std::filesystem::exists("mem_dynamic"));
    EXPECT_FALSE(std::filesystem::exists("mem_storage"));
}

INSTANTIATE_TEST_SUITE_P(Pages, ShotCases, testing::ValuesIn(SHOT_CASES),
                         [](const testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.name); });

TEST_F(ShotTest, NamesAMissingOrRefusedPictureWithTheDecodersReason)
{
    const auto said = [&](const std::string& line) { return read_file("stderr.txt") == "ombrel shot: " + line + "\n"; };
    EXPECT_EQ(run_shot("--data data --page 0 out.ppm"), 1);
    EXPECT_TRUE(said(std::string("data/00.jpg: ") + jpeg_error_text(JPEG_ERROR_OPEN))) << read_file("stderr.txt");
    write_file("data/00.jpg", "not a picture");
    EXPECT_EQ(run_shot("--data data --page 0 out.ppm"), 1);
    EXPECT_TRUE(said(std::string("data/00.jpg: ") + jpeg_error_text(JPEG_ERROR_NO_MARKER))) << read_file("stderr.txt");
    EXPECT_EQ(run_shot("--data nowhere --page 3 out.ppm"), 1);
    EXPECT_TRUE(said(std::string("nowhere/loading.jpg: ") + jpeg_error_text(JPEG_ERROR_OPEN)));
    EXPECT_FALSE(std::filesystem::exists("out.ppm"));
}

TEST_F(ShotTest, RefusesBadArguments)
{
    for (const char* arguments : {"", "--data data out.ppm", "--page 3 out.ppm", "--data data --page 6 out.ppm",
                                  "--data data --page -1 out.ppm", "--data data --page 3",
                                  "--data data --page 3 --size 0x10 out.ppm", "--data data --page 3 --size 10 out.ppm",
                                  "--data data --page 3 --scroll x out.ppm", "--data data --page 3 --what 1 out.ppm",
                                  "--data data --page 3 a.ppm b.ppm", "--data data --page 3 --motion 2 out.ppm",
                                  "--data data --page 3 --contrast on out.ppm"})
        EXPECT_EQ(run_shot(arguments), 2) << arguments;
    EXPECT_FALSE(std::filesystem::exists("out.ppm"));
}

}  // namespace
