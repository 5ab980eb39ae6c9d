// `ombrel shot`: the PPM it writes against the same screen composed here in-process with
// the reference steps, its sizes, and its refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/pages.h"
#include "app/program.h"
#include "app/show.h"
#include "core/mem.h"
#include "jpeg_writer.h"
#include "support/temp_dir.h"

namespace {

uint32_t fixed_ticks() { return 5; }
int32_t fixed_second() { return 0; }

class ShotTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory("pictures");
        const auto grey = [](int g) { return uint32_t(g << 16 | g << 8 | g); };
        write_jpeg("pictures/loading.jpg", 64, 8, [](int x, int) { return uint32_t(0xC08000 | x); });
        write_jpeg("pictures/water.jpg", 256, 256, [&](int x, int y) { return grey((x * 3 + y) & 255); });
        write_jpeg("pictures/water2.jpg", 256, 256, [&](int x, int y) { return grey((x + y * 5) & 255); });
        write_jpeg("pictures/back1.jpg", 640, 300, [](int x, int y) { return uint32_t(x / 3 << 16 | y << 8 | 99); });
        write_jpeg("pictures/back4.jpg", 640, 90, [](int x, int y) { return uint32_t(y * 2 << 16 | x / 3 << 8 | 40); });
        write_jpeg("pictures/cover.jpg", 640, 300, [&](int x, int y) { return grey(x / 40 % 2 ? 128 : 100 + y % 50); });
        write_jpeg("pictures/intro.jpg", 640, 700, [&](int x, int y) { return grey((x / 8 + y / 8) % 2 ? 128 : 180); });
    }

    int run_shot(const std::string& arguments)
    {
        const std::string command = std::string("'") + OMBREL_TOOL_PATH + "' shot " + arguments + " 2>stderr.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The screen the tool must write: made here with the reference steps.
    std::string expected_ppm(int32_t page, float scroll, float phase_a, float phase_b, int32_t width, int32_t height)
    {
        frame_select_path(FRAME_REFERENCE);
        g_frame_clock = {fixed_ticks, fixed_second};
        g_page_folder = "pictures";
        g_show = SHOW_INITIAL;
        std::vector<uint32_t> screen(size_t(width) * height, 0);
        g_device = {};
        g_device.screen_width = width;
        g_device.screen_height = height;
        g_device.screen = screen.data();
        g_show.height_map = static_cast<Image*>(mem_alloc(MEM_DYNAMIC, sizeof(Image), "map"));
        *g_show.height_map = {width, height, static_cast<uint8_t*>(mem_alloc(MEM_STORAGE, uint32_t(width * height), "map"))};
        g_show.loading = image_load("pictures/loading.jpg", IMAGE_RGB);
        g_show.water1 = image_load("pictures/water.jpg", IMAGE_GREY);
        g_show.water2 = image_load("pictures/water2.jpg", IMAGE_GREY);
        page_show_loading();
        switch_page(page);
        g_show.scroll = scroll;
        clamp_scroll();
        g_show.phase_a = phase_a;
        g_show.phase_b = phase_b;
        compose_frame();
        std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        for (uint32_t pixel : screen) {
            ppm.push_back(char(pixel >> 16));
            ppm.push_back(char(pixel >> 8));
            ppm.push_back(char(pixel));
        }
        show_release_all();
        g_show = SHOW_INITIAL;
        g_device = {};
        return ppm;
    }

    TempWorkDir dir_;
};

TEST_F(ShotTest, WritesTheScreenOfThePageAsThePresentationComposesIt)
{
    struct Case {
        std::string arguments;
        int32_t page;
        float scroll, phase_a, phase_b;
        int32_t width, height;
    } cases[] = {
        {"--page 3", 3, 0, 0, 0, 640, 300},
        {"--page 3 --scroll -21", 3, -21, 0, 0, 640, 300},
        {"--page 3 --scroll -5000", 3, -5000, 0, 0, 640, 300},  // clamped to the page
        {"--page 5 --phase-a 37.5 --phase-b 12", 5, 0, 37.5f, 12, 640, 300},
        {"--page 5 --size 320x200 --phase-a 3", 5, 0, 3, 0, 320, 200},
        {"--page 3 --size 700x120 --scroll -40", 3, -40, 0, 0, 700, 120},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run_shot("--data pictures " + c.arguments + " out.ppm"), 0) << c.arguments << read_file("stderr.txt");
        EXPECT_EQ(read_file("out.ppm"), expected_ppm(c.page, c.scroll, c.phase_a, c.phase_b, c.width, c.height))
            << c.arguments;
    }
    EXPECT_FALSE(std::filesystem::exists("mem_dynamic"));
    EXPECT_FALSE(std::filesystem::exists("mem_storage"));
}

TEST_F(ShotTest, NamesAMissingOrRefusedPicture)
{
    EXPECT_EQ(run_shot("--data pictures --page 0 out.ppm"), 1);
    EXPECT_NE(read_file("stderr.txt").find("pictures/00.jpg: cannot open"), std::string::npos) << read_file("stderr.txt");
    write_file("pictures/00.jpg", "not a picture");
    EXPECT_EQ(run_shot("--data pictures --page 0 out.ppm"), 1);
    EXPECT_NE(read_file("stderr.txt").find("pictures/00.jpg: not a picture"), std::string::npos) << read_file("stderr.txt");
    EXPECT_EQ(run_shot("--data nowhere --page 3 out.ppm"), 1);
    EXPECT_NE(read_file("stderr.txt").find("nowhere/loading.jpg: cannot open"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("out.ppm"));
}

TEST_F(ShotTest, RefusesBadArguments)
{
    for (const char* arguments : {"", "--data pictures out.ppm", "--page 3 out.ppm", "--data pictures --page 6 out.ppm",
                                  "--data pictures --page -1 out.ppm", "--data pictures --page 3",
                                  "--data pictures --page 3 --size 0x10 out.ppm", "--data pictures --page 3 --size 10 out.ppm",
                                  "--data pictures --page 3 --scroll x out.ppm", "--data pictures --page 3 --what 1 out.ppm",
                                  "--data pictures --page 3 a.ppm b.ppm"})
        EXPECT_EQ(run_shot(arguments), 2) << arguments;
    EXPECT_FALSE(std::filesystem::exists("out.ppm"));
}

}  // namespace
