// Pages and navigation through the real start-up, main loop passes and shutdown, on the
// fake window back end: window messages go in, the page shown and the scroll state come
// out. The data folder is made by each test with small pictures of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "app/frame.h"
#include "app/pages.h"
#include "app/program.h"
#include "app/show.h"
#include "core/mem.h"
#include "core/prop.h"
#include "device/clock.h"
#include "device/window.h"
#include "device/window_fake.h"
#include "jpeg_writer.h"
#include "support/temp_dir.h"

namespace {

// Each page picture has a height of its own, so the page shown can be told by it.
const std::map<std::string, int> PAGE_HEIGHTS = {{"00.jpg", 400}, {"01.jpg", 420}, {"02.jpg", 440},
                                                 {"intro.jpg", 460}, {"about.jpg", 480}, {"cover.jpg", 360}};

class PagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // No audio device: the sound set-up fails at once into its message box (the
        // fake's) and the presentation runs on without sound.
        setenv("SDL_AUDIODRIVER", "ombrel-test-none", 1);
        std::filesystem::create_directory("data");
        const auto rgb = [](int r, int g, int b) { return uint32_t(r << 16 | g << 8 | b); };
        write_jpeg("data/loading.jpg", 64, 8, [&](int x, int) { return rgb(200, x * 4, 40); });
        write_jpeg("data/water.jpg", 256, 256, [&](int x, int y) { return rgb(x, y, (x + y) & 255); });
        write_jpeg("data/water2.jpg", 256, 256, [&](int x, int y) { return rgb(y, x, 90); });
        write_jpeg("data/back1.jpg", 640, 300, [&](int x, int y) { return rgb(x / 3, y, 120); });
        write_jpeg("data/back2.jpg", 640, 320, [&](int x, int y) { return rgb(y / 2, x / 3, 60); });
        write_jpeg("data/back3.jpg", 640, 50, [&](int x, int y) { return rgb(x / 3, 100, y * 4); });
        write_jpeg("data/back4.jpg", 100, 30, [&](int x, int y) { return rgb(x * 2, y * 8, 10); });  // narrow: tiled
        write_jpeg("data/back5.jpg", 700, 20, [&](int x, int y) { return rgb(30, x / 3, y * 10); });
        for (const auto& [name, height] : PAGE_HEIGHTS) {
            const bool narrow = name == "about.jpg";  // centred on the screen
            write_jpeg("data/" + name, narrow ? 500 : 640, height, [&](int x, int y) {
                const int grey = (x / 8 + y / 8) % 2 ? 128 : 128 + ((x + y) % 64) - 32;
                return rgb(grey, grey, grey);
            });
        }
        fake_window_reset();
        g_show = SHOW_INITIAL;
        g_device = {};
        g_frame_clock = {clock_ticks, clock_wall_second};
        g_page_folder = "data";
        g_fake.ticks = 10000;
    }
    void TearDown() override
    {
        if (started_)
            shut_down();
        g_show = SHOW_INITIAL;
        g_device = {};
    }

    void start()
    {
        start_up();
        started_ = true;
        ASSERT_EQ(g_device.started, 1);
    }

    // One frame of the main loop after the messages; the pass's result.
    int32_t pass(std::initializer_list<WindowMessage> messages = {}, uint32_t elapsed_ms = 100)
    {
        for (const WindowMessage& message : messages)
            g_fake.queue.push_back(message);
        g_fake.ticks += elapsed_ms;
        return main_loop_pass();
    }
    static WindowMessage at(uint32_t message, int32_t x, int32_t y, uintptr_t w = 0)
    {
        return {&fake_window_handle, message, w, window_pack_position(x, y)};
    }
    static WindowMessage key_down(uint32_t vk) { return {&fake_window_handle, WM_KEYDOWN, vk, 0}; }
    static WindowMessage key_up(uint32_t vk) { return {&fake_window_handle, WM_KEYUP, vk, intptr_t(0xC0000000u)}; }
    static WindowMessage wheel(int notches)
    {
        return {&fake_window_handle, WM_MOUSEWHEEL, uintptr_t(uint16_t(int16_t(notches * WHEEL_DELTA))) << 16,
                window_pack_position(320, 150)};
    }
    int32_t click(int32_t y)
    {
        return pass({at(WM_LBUTTONDOWN, 10, y, MK_LBUTTON)}) + pass({at(WM_LBUTTONUP, 10, y)}) - 1;
    }

    // The page shown, told by its picture's height and the two flags; -1 when unknown.
    int32_t shown_page() const
    {
        if (!g_show.page)
            return -1;
        for (int32_t page = 0; page < PAGE_COUNT; ++page)
            if (PAGE_HEIGHTS.at(PAGE_TABLE[page].page) == g_show.page->height &&
                g_show.water_mode == PAGE_TABLE[page].water_mode && g_show.menu_active == PAGE_TABLE[page].menu_active)
                return page;
        return -1;
    }

    TempWorkDir dir_;
    bool started_ = false;
};

TEST_F(PagesTest, StartUpShowsTheCoverWithItsLoadingBandPresentedFirst)
{
    start();
    EXPECT_EQ(shown_page(), default_page);
    EXPECT_EQ(g_show.frame_number, 1);
    EXPECT_EQ(g_show.frame_time, 0);
    ASSERT_NE(g_show.height_map, nullptr);
    EXPECT_EQ(g_show.height_map->width, 640);
    EXPECT_EQ(g_show.height_map->height, 300);
    ASSERT_NE(g_show.water1, nullptr);
    ASSERT_NE(g_show.water2, nullptr);
    // Start-up's loading screen and the cover switch's.
    EXPECT_EQ(g_fake.presents.size(), 2u);
    EXPECT_EQ(g_fake.message_boxes.size(), 1u) << "the sound set-up failure";
    EXPECT_EQ(pass(), 1);
    EXPECT_EQ(g_fake.presents.size(), 3u);
}

struct MenuCase {
    int32_t y;
    int32_t page;
};

TEST_F(PagesTest, MenuRowsOpenTheirPagesAtTheirBoundaries)
{
    const MenuCase cases[] = {{109, default_page}, {110, 3}, {127, 3}, {128, 0}, {145, 0}, {146, 1}, {163, 1},
                              {164, 2},            {181, 2}, {182, 4}, {199, 4}, {200, default_page}};
    start();
    for (const MenuCase& c : cases) {
        ASSERT_EQ(shown_page(), default_page);
        EXPECT_EQ(click(c.y), 1);
        EXPECT_EQ(shown_page(), c.page) << "y " << c.y;
        EXPECT_EQ(g_show.scroll, 0);
        if (c.page != default_page)
            pass({key_down(VK_ESCAPE)});  // back to the cover
    }
}

TEST_F(PagesTest, TheRowOfTheReleaseCountsAndTextPagesIgnoreReleases)
{
    start();
    pass({at(WM_LBUTTONDOWN, 10, 115, MK_LBUTTON)});
    pass({at(WM_LBUTTONUP, 10, 190)});
    EXPECT_EQ(shown_page(), 4);
    for (int32_t y : {115, 130, 150, 170, 190, 250})
        click(y);
    EXPECT_EQ(shown_page(), 4);
    // Press and release within one pump: the release alone reaches the loop, and opens.
    pass({key_down(VK_ESCAPE)});
    pass({at(WM_LBUTTONDOWN, 10, 130, MK_LBUTTON), at(WM_LBUTTONUP, 10, 130)});
    EXPECT_EQ(shown_page(), 0);
}

TEST_F(PagesTest, EscapeReturnsToTheCoverAndQuitsThere)
{
    start();
    click(150);
    ASSERT_EQ(shown_page(), 1);
    EXPECT_EQ(pass({key_down(VK_ESCAPE)}), 1);
    EXPECT_EQ(shown_page(), default_page);
    const size_t presents = g_fake.presents.size();
    EXPECT_EQ(pass({key_down(VK_ESCAPE)}), 0);
    EXPECT_EQ(g_fake.presents.size(), presents) << "no frame after Escape on the cover";
}

TEST_F(PagesTest, RightButtonShowsTheCoverAgainFromAnyPage)
{
    start();
    pass({wheel(-1)});
    EXPECT_EQ(g_show.scroll, -32);
    const size_t presents = g_fake.presents.size();
    pass({at(WM_RBUTTONDOWN, 5, 5, MK_RBUTTON)});
    EXPECT_EQ(shown_page(), default_page);
    EXPECT_EQ(g_show.scroll, 0);
    EXPECT_EQ(g_fake.presents.size(), presents + 2) << "the loading band, then the frame";
    pass({at(WM_RBUTTONUP, 5, 5)});
    click(170);
    ASSERT_EQ(shown_page(), 2);
    pass({at(WM_RBUTTONDOWN, 5, 5, MK_RBUTTON)});
    EXPECT_EQ(shown_page(), default_page);
}

TEST_F(PagesTest, WheelStepsOf32AreClampedToThePage)
{
    start();
    click(130);  // page 0: 400 rows on 300, scroll from -100 to 0
    pass({wheel(1)});
    EXPECT_EQ(g_show.scroll, 0);
    pass({wheel(-1)});
    pass({wheel(-1)});
    EXPECT_EQ(g_show.scroll, -64);
    pass({at(WM_LBUTTONUP, 5, 5)});
    pass({wheel(-1)});
    pass({wheel(-1)});
    EXPECT_EQ(g_show.scroll, -100);
    pass({wheel(1)});
    EXPECT_EQ(g_show.scroll, -68);
}

TEST_F(PagesTest, ScrollKeysMoveAtTheirSpeedAndCoastAfterRelease)
{
    start();
    click(115);  // intro: 460 rows, scroll from -160 to 0
    pass({key_down(VK_DOWN)}, 500);
    EXPECT_EQ(g_show.key_velocity, -80);
    EXPECT_FLOAT_EQ(g_show.scroll, -40);
    pass({}, 500);
    EXPECT_FLOAT_EQ(g_show.scroll, -80) << "no slowing while the key is held";
    pass({key_down(VK_NEXT)}, 500);
    EXPECT_FLOAT_EQ(g_show.scroll, -150);
    pass({key_down(VK_PRIOR)}, 500);
    EXPECT_FLOAT_EQ(g_show.scroll, -80);
    pass({key_down(VK_UP)}, 500);
    EXPECT_FLOAT_EQ(g_show.scroll, -40);
    pass({key_up(VK_UP)}, 500);
    EXPECT_EQ(g_show.key_velocity, 0);
    // The released speed 80 was already slowed to 50 by the last held frame; now it coasts.
    EXPECT_FLOAT_EQ(g_show.scroll, -15);
    EXPECT_FLOAT_EQ(g_show.velocity, 20);
    pass({}, 500);
    EXPECT_FLOAT_EQ(g_show.scroll, -5);
    EXPECT_FLOAT_EQ(g_show.velocity, 0);
}

TEST_F(PagesTest, KeysWithShiftOrCtrlDoNotScroll)
{
    start();
    click(115);
    pass({key_down(VK_SHIFT), key_down(VK_DOWN)}, 500);
    pass({}, 500);
    EXPECT_EQ(g_show.key_velocity, 0);
    EXPECT_EQ(g_show.scroll, 0);
    pass({key_up(VK_DOWN), key_up(VK_SHIFT)});
    pass({key_down(VK_CONTROL), key_down(VK_NEXT)}, 500);
    pass({}, 500);
    EXPECT_EQ(g_show.scroll, 0);
    EXPECT_EQ(g_show.key_velocity, 0);
}

TEST_F(PagesTest, DragFollowsThePointerAndAPressStopsTheKeys)
{
    start();
    click(115);
    pass({key_down(VK_DOWN)}, 500);
    ASSERT_FLOAT_EQ(g_show.scroll, -40);
    pass({at(WM_LBUTTONDOWN, 200, 100, MK_LBUTTON)});
    EXPECT_EQ(g_show.key_velocity, 0);
    EXPECT_EQ(g_show.velocity, 0);
    EXPECT_EQ(g_show.drag_start_scroll, -40);
    pass({at(WM_MOUSEMOVE, 200, 70, MK_LBUTTON)});
    EXPECT_EQ(g_show.scroll, -70);
    pass({at(WM_MOUSEMOVE, 200, 190, MK_LBUTTON)});
    EXPECT_EQ(g_show.scroll, 0) << "clamped at the top";
    pass({at(WM_LBUTTONUP, 200, 190)});
    pass({at(WM_MOUSEMOVE, 200, 20, 0)});
    EXPECT_EQ(g_show.scroll, 0) << "no drag after the release";
}

// The drag start is recorded from the text page; the drag then moves the cover.
TEST_F(PagesTest, RightButtonDragCarriesTheTextPagesOffsetToTheCover)
{
    start();
    click(115);
    pass({at(WM_MOUSEMOVE, 0, 0, 0)});
    pass({wheel(-1)});
    pass({at(WM_LBUTTONUP, 5, 5)});
    pass({wheel(-1)});
    ASSERT_EQ(g_show.scroll, -64);
    pass({at(WM_RBUTTONDOWN, 100, 100, MK_RBUTTON)});
    ASSERT_EQ(shown_page(), default_page);
    EXPECT_EQ(g_show.drag_start_scroll, -64);
    pass({at(WM_MOUSEMOVE, 100, 110, MK_RBUTTON)});
    EXPECT_EQ(g_show.scroll, -54);
    pass({at(WM_MOUSEMOVE, 100, 80, MK_RBUTTON)});
    EXPECT_EQ(g_show.scroll, -60) << "the cover's range: 360 rows on 300";
}

TEST_F(PagesTest, AHeldKeyKeepsActingAcrossASwitch)
{
    start();
    click(115);
    pass({key_down(VK_DOWN)}, 500);
    pass({key_down(VK_ESCAPE)}, 500);
    EXPECT_EQ(shown_page(), default_page);
    EXPECT_EQ(g_show.key_velocity, -80);
    EXPECT_FLOAT_EQ(g_show.scroll, -40);
}

TEST_F(PagesTest, WaterContinuesFromItsPhasesAfterAWrappingPage)
{
    start();
    click(130);
    for (int i = 0; i < 3; ++i)
        pass({}, 200);
    const float phase_a = g_show.phase_a;
    const float phase_b = g_show.phase_b;
    EXPECT_GT(phase_a, 0);
    pass({key_down(VK_ESCAPE)}, 0);
    click(170);  // page 2, wrapping background
    ASSERT_EQ(shown_page(), 2);
    const float on_wrap_a = g_show.phase_a;
    for (int i = 0; i < 3; ++i)
        pass({}, 200);
    EXPECT_EQ(g_show.phase_a, on_wrap_a);
    EXPECT_GE(on_wrap_a, phase_a);
    EXPECT_GE(g_show.phase_b, phase_b);
}

TEST_F(PagesTest, PicturesOfOtherSizesAreFittedAndMissingOnesLeftOut)
{
    std::filesystem::remove("data/back2.jpg");
    std::filesystem::remove("data/02.jpg");
    start();
    click(190);  // about: 500 wide, centred on 640
    ASSERT_NE(g_show.page, nullptr);
    EXPECT_EQ(g_show.page->width, 640);
    EXPECT_EQ(g_show.page->pixels[0], 128);
    EXPECT_EQ(g_show.page->pixels[639], 128);
    ASSERT_NE(g_show.background, nullptr);
    EXPECT_EQ(g_show.background->width, 700);
    pass({key_down(VK_ESCAPE)});
    click(115);  // intro over back4, 100 wide: tiled to the screen's width
    ASSERT_NE(g_show.background, nullptr);
    EXPECT_EQ(g_show.background->width, 640);
    EXPECT_EQ(g_show.background->height, 30);
    const auto* back = reinterpret_cast<const uint32_t*>(g_show.background->pixels);
    EXPECT_EQ(back[5] & 0xFFFFFF, back[105] & 0xFFFFFF);
    pass({key_down(VK_ESCAPE)});
    click(150);  // page 1 without its background
    EXPECT_EQ(g_show.background, nullptr);
    EXPECT_NE(g_show.page, nullptr);
    EXPECT_EQ(pass({}, 100), 1);
    pass({key_down(VK_ESCAPE)});
    click(170);  // page 2 without its page picture: no scrolling
    EXPECT_EQ(g_show.page, nullptr);
    pass({wheel(-1)});
    EXPECT_EQ(g_show.scroll, 0);
    EXPECT_EQ(pass({}, 100), 1);
}

TEST_F(PagesTest, WithoutAnyPicturesTheProgramStillRuns)
{
    std::filesystem::remove_all("data");
    start();
    EXPECT_EQ(g_show.loading, nullptr);
    EXPECT_EQ(g_show.page, nullptr);
    EXPECT_EQ(pass({}, 100), 1);
    EXPECT_EQ(pass({key_down(VK_ESCAPE)}), 0);
}

// A screen smaller than the loading band (640 x 40 at y 130) and than the pictures: the
// band is clipped to the screen, wider pictures are cut to it centred, and water
// pictures of another size are tiled into 256 x 256.
TEST_F(PagesTest, SmallScreensAndOtherWaterSizesStayInsideTheirPictures)
{
    write_file("prop_config", "width 300\nheight 150\n@");
    write_jpeg("data/water.jpg", 100, 60, [](int x, int y) { return uint32_t((x * 2) << 16 | (y * 4) << 8 | 7); });
    prop_read("prop_config");
    start();
    ASSERT_EQ(g_device.screen_width, 300);
    ASSERT_EQ(g_device.screen_height, 150);
    ASSERT_NE(g_show.water1, nullptr);
    EXPECT_EQ(g_show.water1->width, 256);
    EXPECT_EQ(g_show.water1->height, 256);
    for (int32_t y : {0, 37, 255})
        for (int32_t x : {0, 99, 100, 255})
            EXPECT_EQ(g_show.water1->pixels[y * 256 + x], g_show.water1->pixels[(y % 60) * 256 + x % 100]) << x << "," << y;
    ASSERT_NE(g_show.page, nullptr);
    EXPECT_EQ(g_show.page->width, 300) << "the cover, cut to the screen's width";
    ASSERT_NE(g_show.background, nullptr);
    EXPECT_EQ(g_show.background->width, 300);
    EXPECT_EQ(g_show.background->height, 150);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pass({}, 100), 1);
    click(130);
    EXPECT_EQ(shown_page(), 0);
    pass({key_down(VK_NEXT)}, 2000);
    EXPECT_FLOAT_EQ(g_show.scroll, -250) << "page 0: 400 rows on 150";
    pass({key_down(VK_ESCAPE)});
    click(115);
    EXPECT_EQ(shown_page(), 3);
    EXPECT_EQ(pass({}, 100), 1);
}

TEST_F(PagesTest, PagesOutsideTheTableAreIgnored)
{
    start();
    Image* page = g_show.page;
    const size_t presents = g_fake.presents.size();
    switch_page(-1);
    switch_page(PAGE_COUNT);
    EXPECT_EQ(g_show.page, page);
    EXPECT_EQ(g_fake.presents.size(), presents);
}

TEST_F(PagesTest, ClosingTheWindowEndsTheLoopBeforeAnotherFrame)
{
    start();
    const size_t presents = g_fake.presents.size();
    EXPECT_EQ(pass({{&fake_window_handle, WM_CLOSE, 0, 0}}), 0);
    EXPECT_EQ(g_device.exit_flag, 1);
    EXPECT_EQ(g_fake.presents.size(), presents);
}

TEST_F(PagesTest, ShutdownReleasesEveryPicture)
{
    start();
    click(130);
    pass({key_down(VK_ESCAPE)});
    shut_down();
    started_ = false;
    EXPECT_EQ(mem_dynamic_head(), nullptr);
    EXPECT_EQ(mem_storage_head(), nullptr);
    EXPECT_FALSE(std::filesystem::exists("mem_dynamic"));
    EXPECT_FALSE(std::filesystem::exists("mem_storage"));
}

}  // namespace
