// Pages and navigation through the real start-up, main loop passes and shutdown, on the
// fake window back end: window messages go in, the page shown and the scroll state come
// out. The data folder is made by each test with small pictures of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/pages.h"
#include "app/program.h"
#include "app/show.h"
#include "app/show_events.h"
#include "core/file.h"
#include "core/mem.h"
#include "core/prop.h"
#include "device/clock.h"
#include "device/window.h"
#include "device/window_fake.h"
#include "device/window_pad.h"
#include "support/jpeg_encode.h"
#include "support/temp_dir.h"

namespace {

// Each page picture has a height of its own, so the page shown can be told by it.
const std::map<std::string, int> PAGE_HEIGHTS = {{"00.jpg", 400}, {"01.jpg", 420}, {"02.jpg", 440},
                                                 {"intro.jpg", 460}, {"about.jpg", 480}, {"cover.jpg", 360}};

// A client row in the middle of menu row `row`.
constexpr int32_t row_y(int32_t row) { return menu_row_top(row) + MENU_ROW_HEIGHT / 2; }

class PagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // No audio device: the sound set-up fails at once into its message box (the
        // fake's) and the presentation runs on without sound.
        setenv("SDL_AUDIODRIVER", "ombrel-test-none", 1);
        std::filesystem::create_directory("data");
        const auto rgb = [](int r, int g, int b) { return uint32_t(r << 16 | g << 8 | b); };
        jpeg_encode_file("data/loading.jpg", 64, 8, [&](int x, int) { return rgb(200, x * 4, 40); });
        jpeg_encode_file("data/water.jpg", 256, 256, [&](int x, int y) { return rgb(x, y, (x + y) & 255); });
        jpeg_encode_file("data/water2.jpg", 256, 256, [&](int x, int y) { return rgb(y, x, 90); });
        jpeg_encode_file("data/back1.jpg", 640, 300, [&](int x, int y) { return rgb(x / 3, y, 120); });
        jpeg_encode_file("data/back2.jpg", 640, 320, [&](int x, int y) { return rgb(y / 2, x / 3, 60); });
        jpeg_encode_file("data/back3.jpg", 640, 50, [&](int x, int y) { return rgb(x / 3, 100, y * 4); });
        jpeg_encode_file("data/back4.jpg", 100, 30, [&](int x, int y) { return rgb(x * 2, y * 8, 10); });  // narrow: tiled
        jpeg_encode_file("data/back5.jpg", 700, 20, [&](int x, int y) { return rgb(30, x / 3, y * 10); });
        for (const auto& [name, height] : PAGE_HEIGHTS) {
            const bool narrow = name == "about.jpg";  // centred on the screen
            jpeg_encode_file("data/" + name, narrow ? 500 : 640, height, [&](int x, int y) {
                const int grey = (x / 8 + y / 8) % 2 ? 128 : 128 + ((x + y) % 64) - 32;
                return rgb(grey, grey, grey);
            });
        }
        fake_window_reset();
        g_show = SHOW_INITIAL;
        g_device = {};
        g_frame_clock = {clock_ticks};
        g_data_folder = "data";
        g_fake.ticks = 10000;
    }
    void TearDown() override
    {
        if (started_)
            shut_down();
        g_show = SHOW_INITIAL;
        g_device = {};
        issue_fixed(&g_issue);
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
    // The virtual key that gives the engine key code `code`, from the started device's map.
    static uint32_t virtual_key(int32_t code)
    {
        for (uint32_t vk = 0; vk < 256; ++vk)
            if (g_device.key_map[vk] == code)
                return vk;
        ADD_FAILURE() << "no key gives the code " << code;
        return 0;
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
    EXPECT_EQ(shown_page(), PAGE_DEFAULT);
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

// A window that keeps the last screen it was given (a canvas) is given only screens that
// changed: after every pass it shows exactly what the screen holds, and a pass that drew
// nothing new presents nothing, at rest and with the water stilled. A page switch's
// loading band and its first frame still reach it.
TEST_F(PagesTest, AWindowThatKeepsItsScreenIsGivenOnlyScreensThatChanged)
{
    g_fake.keeps_screen = true;
    start();
    const auto shows_the_screen = [] {
        const size_t count = size_t(g_device.screen_width) * size_t(g_device.screen_height);
        const FakePresent& last = g_fake.presents.back();
        return last.picture == std::vector<uint32_t>(g_device.screen, g_device.screen + count);
    };
    const auto run = [&](int32_t passes) {
        const size_t before = g_fake.presents.size();
        for (int32_t frame = 0; frame < passes; ++frame) {
            pass({}, 16);
            EXPECT_TRUE(shows_the_screen()) << "pass " << frame;
        }
        return g_fake.presents.size() - before;
    };
    // 15 phase units a second: the whole phases move on about every fourth pass.
    const size_t moving = run(48);
    EXPECT_GE(moving, 8u);
    EXPECT_LE(moving, 16u);
    g_show.motion = 0;
    pass({}, 16);
    EXPECT_EQ(run(20), 0u) << "stilled water draws nothing new";
    const size_t before_switch = g_fake.presents.size();
    click(row_y(1));
    EXPECT_EQ(shown_page(), 0);
    EXPECT_GE(g_fake.presents.size(), before_switch + 2) << "the loading band, then the page";
    EXPECT_TRUE(shows_the_screen());
}

// Frame pacing, with a platform whose sleeps take the time they are asked for (and
// `oversleep` more): each pass sleeps to its frame's deadline on a grid of 1000 / rate
// milliseconds.
struct PaceCase {
    const char* config;
    int32_t refresh_rate;  // the display's; 0: the platform does not tell
    int32_t rate;          // frames a second
};

class PagesPacing : public PagesTest, public testing::WithParamInterface<PaceCase> {
protected:
    // Starts with the property file `config` and a first frame, which sets the grid's
    // origin; the sleeps so far are forgotten.
    void start_paced(const char* config, int32_t refresh_rate = 60)
    {
        if (*config)
            write_file("prop_config", config);
        g_fake.refresh_rate = refresh_rate;
        start();
        g_fake.sleep_moves_ticks = true;
        pass({}, 0);
        g_fake.sleeps.clear();
    }
};

// Frames whose work takes no time: one second of ticks holds exactly `rate` frames, each
// composed once and each ending in one sleep of a period rounded to whole milliseconds.
TEST_P(PagesPacing, FramesSleepToTheirDeadlinesAtTheChosenRate)
{
    const PaceCase& c = GetParam();
    start_paced(c.config, c.refresh_rate);
    const uint32_t origin = g_fake.ticks;
    const int32_t composed = g_show.frame_number;
    for (int32_t frame = 0; frame < c.rate; ++frame)
        pass({}, 0);
    EXPECT_EQ(g_fake.ticks - origin, 1000u);
    EXPECT_EQ(g_show.frame_number - composed, c.rate);
    ASSERT_EQ(g_fake.sleeps.size(), size_t(c.rate));
    for (uint32_t sleep : g_fake.sleeps)
        EXPECT_TRUE(sleep == 1000u / uint32_t(c.rate) || sleep == 1000u / uint32_t(c.rate) + 1) << sleep;
}

// The fps property chooses a rate from 15 to 240; anything else leaves the display's
// refresh, at most 60, and 60 when the display does not tell.
INSTANTIATE_TEST_SUITE_P(RefreshAndFpsProperty, PagesPacing,
                         testing::Values(PaceCase{"", 0, 60}, PaceCase{"", 60, 60}, PaceCase{"", 144, 60},
                                         PaceCase{"", 50, 50}, PaceCase{"fps 15\n@", 60, 15},
                                         PaceCase{"fps 240\n@", 60, 240}, PaceCase{"fps 30\n@", 144, 30},
                                         PaceCase{"fps 14\n@", 50, 50}, PaceCase{"fps 241\n@", 144, 60}));

// A frame that ends past its deadline does not sleep, and the grid starts again at its
// end: the next frame gets a whole period instead of rushing to catch up.
TEST_F(PagesPacing, ALateFrameRestartsTheGridFromItsEnd)
{
    start_paced("fps 50\n@");
    const uint32_t origin = g_fake.ticks;
    pass({}, 5);   // deadline origin + 20
    pass({}, 45);  // ends at origin + 65, past origin + 40
    pass({}, 0);   // deadline origin + 85
    pass({}, 3);   // deadline origin + 105
    EXPECT_EQ(g_fake.sleeps, (std::vector<uint32_t>{15, 20, 17}));
    EXPECT_EQ(g_fake.ticks - origin, 105u);
}

// Sleeps that end late are made up by the next deadline, so the rate holds on average.
TEST_F(PagesPacing, SleepsThatEndLateDoNotSlowTheRate)
{
    start_paced("fps 50\n@");
    g_fake.oversleep = 3;
    const uint32_t origin = g_fake.ticks;
    for (int frame = 0; frame < 50; ++frame)
        pass({}, 0);
    EXPECT_EQ(g_fake.ticks - origin, 1003u) << "a second of frames and the last sleep's lateness";
    ASSERT_EQ(g_fake.sleeps.size(), 50u);
    EXPECT_EQ(g_fake.sleeps.front(), 20u);
    EXPECT_EQ(g_fake.sleeps.back(), 17u);
}

// While the window is minimised or hidden nothing is composed or presented, and every
// pass still pumps, sleeps its period and lets the music player move on (here, with no
// track to open, it logs "eof" each pass).
TEST_F(PagesPacing, NothingIsComposedWhileTheWindowIsMinimisedOrHidden)
{
    start_paced("fps 50\n@");
    const std::pair<WindowMessage, WindowMessage> away_and_back[] = {
        {{&fake_window_handle, WM_SIZE, SIZE_MINIMIZED, 0}, {&fake_window_handle, WM_SIZE, SIZE_RESTORED, 0}},
        {{&fake_window_handle, WM_SHOWWINDOW, 0, 0}, {&fake_window_handle, WM_SHOWWINDOW, 1, 0}},
    };
    for (const auto& [away, back] : away_and_back) {
        SCOPED_TRACE(away.message == WM_SIZE ? "minimised" : "hidden");
        pass({away}, 0);
        const int32_t composed = g_show.frame_number;
        const size_t presents = g_fake.presents.size();
        const auto eofs = [] {
            const std::string log = read_file("log.txt");
            size_t count = 0;
            for (size_t at = log.find(": eof\n"); at != std::string::npos; at = log.find(": eof\n", at + 1))
                ++count;
            return count;
        };
        const size_t eofs_before = eofs();
        g_fake.sleeps.clear();
        const uint32_t origin = g_fake.ticks;
        for (int frame = 0; frame < 10; ++frame)
            pass({}, 0);
        EXPECT_EQ(g_show.frame_number, composed);
        EXPECT_EQ(g_fake.presents.size(), presents);
        EXPECT_EQ(g_fake.sleeps, std::vector<uint32_t>(10, 20));
        EXPECT_EQ(g_fake.ticks - origin, 200u);
        EXPECT_EQ(eofs() - eofs_before, 10u);
        pass({back}, 0);
        EXPECT_EQ(g_show.frame_number, composed + 1);
        EXPECT_GE(g_show.frame_time, 0.22f) << "the frame after covers the time away";
    }
}

// The tick counter wraps after 2^32 ms; a frame across the wrap lasts what it lasted and
// moves the page by that time.
TEST_F(PagesTest, AFrameAcrossTheTickWrapKeepsItsLength)
{
    g_fake.ticks = 0xFFFFFFFFu - 210;
    start();
    click(row_y(1));  // page 0, 400 rows: two passes of 100 ms
    pass({key_down(VK_DOWN)}, 0);
    ASSERT_GT(g_fake.ticks, 0xFFFFFFFFu - 20) << "the next frame crosses the wrap";
    pass({}, 500);
    EXPECT_FLOAT_EQ(g_show.frame_time, 0.5f);
    EXPECT_FLOAT_EQ(g_show.scroll, -KEY_SPEED_LINE * 0.5f);
}

struct MenuCase {
    int32_t y;
    int32_t page;
};

TEST_F(PagesTest, MenuRowsOpenTheirPagesAtTheirBoundaries)
{
    // Above the menu, each row's first and last client row, below the menu.
    std::vector<MenuCase> cases = {{menu_row_top(0) - 1, PAGE_DEFAULT}};
    for (int32_t row = 0; row < MENU_ROW_COUNT; ++row) {
        cases.push_back({menu_row_top(row), MENU_PAGES[row]});
        cases.push_back({menu_row_top(row) + MENU_ROW_HEIGHT - 1, MENU_PAGES[row]});
    }
    cases.push_back({menu_row_top(MENU_ROW_COUNT), PAGE_DEFAULT});
    start();
    for (const MenuCase& c : cases) {
        ASSERT_EQ(shown_page(), PAGE_DEFAULT);
        EXPECT_EQ(click(c.y), 1);
        EXPECT_EQ(shown_page(), c.page) << "y " << c.y;
        EXPECT_EQ(g_show.scroll, 0);
        if (c.page != PAGE_DEFAULT)
            pass({key_down(VK_ESCAPE)});  // back to the cover
    }
}

TEST_F(PagesTest, TheRowOfTheReleaseCountsAndTextPagesIgnoreReleases)
{
    start();
    pass({at(WM_LBUTTONDOWN, 10, row_y(0), MK_LBUTTON)});
    pass({at(WM_LBUTTONUP, 10, row_y(4))});
    EXPECT_EQ(shown_page(), 4);
    for (int32_t y : {row_y(0), row_y(1), row_y(2), row_y(3), row_y(4), 250})
        click(y);
    EXPECT_EQ(shown_page(), 4);
    // Press and release within one pass: both act, and the release opens.
    pass({key_down(VK_ESCAPE)});
    pass({at(WM_LBUTTONDOWN, 10, row_y(1), MK_LBUTTON), at(WM_LBUTTONUP, 10, row_y(1))});
    EXPECT_EQ(shown_page(), 0);
}

// A tap (press and release between two frames) acts as a held click does: on a menu row
// it opens the row's page, and with the right button it returns to the cover.
TEST_F(PagesTest, APressAndItsReleaseWithinOnePassBothAct)
{
    start();
    for (int32_t row = 0; row < MENU_ROW_COUNT; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(pass({at(WM_LBUTTONDOWN, 10, row_y(row), MK_LBUTTON), at(WM_LBUTTONUP, 10, row_y(row))}), 1);
        EXPECT_EQ(shown_page(), MENU_PAGES[row]);
        EXPECT_EQ(g_show.dragging, 0);
        EXPECT_EQ(pass({at(WM_RBUTTONDOWN, 5, 5, MK_RBUTTON), at(WM_RBUTTONUP, 5, 5)}), 1);
        EXPECT_EQ(shown_page(), PAGE_DEFAULT);
        EXPECT_EQ(g_show.dragging, 0) << "the release ends the drag its press began";
        EXPECT_EQ(g_device.event_count, 0) << "the pass empties the queue";
    }
}

// Every notch of a burst steps the page, each step clamped on its own.
TEST_F(PagesTest, AWheelBurstWithinOnePassCountsEveryNotch)
{
    start();
    click(row_y(0));  // intro: 460 rows, scroll from -160 to 0
    pass({wheel(1), wheel(-1)});
    EXPECT_EQ(g_show.scroll, -32) << "the notch up is clamped at the top before the notch down";
    pass({wheel(-1), wheel(-1), wheel(1), wheel(-1), wheel(-1)});
    EXPECT_EQ(g_show.scroll, -128);
    pass({wheel(-1), wheel(-1), wheel(-1), wheel(1)});
    EXPECT_EQ(g_show.scroll, -128) << "clamped at -160, then one notch up";
}

TEST_F(PagesTest, AQuickDragWithinOnePassMovesThePage)
{
    start();
    click(row_y(0));
    pass({at(WM_LBUTTONDOWN, 200, 150, MK_LBUTTON), at(WM_MOUSEMOVE, 200, 130, MK_LBUTTON),
          at(WM_MOUSEMOVE, 200, 110, MK_LBUTTON), at(WM_MOUSEMOVE, 200, 90, MK_LBUTTON), at(WM_LBUTTONUP, 200, 90)});
    EXPECT_EQ(g_show.scroll, -60);
    EXPECT_EQ(g_show.velocity, 0);
    EXPECT_EQ(g_show.dragging, 0);
}

// The inputs of a pass act in arrival order; Escape on the cover ends the loop at once,
// and what came after it is not handled.
TEST_F(PagesTest, InputsActInTheirOrderAndEscapeOnTheCoverEndsAtOnce)
{
    start();
    const uint32_t first_row_key = virtual_key(menu_row_key(0));
    EXPECT_EQ(pass({key_down(first_row_key), key_down(VK_ESCAPE)}), 1);
    EXPECT_EQ(shown_page(), PAGE_DEFAULT) << "the page opened, then Escape returned";
    const size_t presents = g_fake.presents.size();
    EXPECT_EQ(pass({key_down(VK_ESCAPE), key_down(first_row_key)}), 0);
    EXPECT_EQ(shown_page(), PAGE_DEFAULT);
    EXPECT_EQ(g_fake.presents.size(), presents) << "no page switch and no frame after Escape";
}

// On the cover the menu's keys open their rows' pages; on a page they do nothing, and
// neither do the keys with Shift or Ctrl nor the digits beside the menu's.
TEST_F(PagesTest, DigitKeysOpenTheMenuRowsFromTheCover)
{
    start();
    for (int32_t row = 0; row < MENU_ROW_COUNT; ++row) {
        SCOPED_TRACE(row);
        const uint32_t vk = virtual_key(menu_row_key(row));
        pass({key_down(vk)});
        pass({key_up(vk)});
        EXPECT_EQ(shown_page(), MENU_PAGES[row]);
        EXPECT_EQ(g_show.scroll, 0);
        for (int32_t other = 0; other < MENU_ROW_COUNT; ++other)
            pass({key_down(virtual_key(menu_row_key(other))), key_up(virtual_key(menu_row_key(other)))});
        EXPECT_EQ(shown_page(), MENU_PAGES[row]) << "digits on a page";
        pass({key_down(VK_ESCAPE)});
    }
    ASSERT_EQ(shown_page(), PAGE_DEFAULT);
    const uint32_t vk = virtual_key(menu_row_key(0));
    for (uint32_t modifier : {VK_SHIFT, VK_CONTROL}) {
        SCOPED_TRACE(modifier);
        pass({key_down(modifier), key_down(vk), key_up(vk), key_up(modifier)});
        EXPECT_EQ(shown_page(), PAGE_DEFAULT);
    }
    for (int32_t beside : {menu_row_key(-1), menu_row_key(MENU_ROW_COUNT)}) {
        pass({key_down(virtual_key(beside))});
        EXPECT_EQ(shown_page(), PAGE_DEFAULT) << "key " << beside;
    }
}

// Right and Left step through the pages in menu order (the cover's rows from the top:
// introduction, pages 0, 1, 2, about) with the cover before the first row and after
// the last, from the cover and from a page the mouse opened alike; with Shift or Ctrl
// they do nothing.
TEST_F(PagesTest, RightAndLeftStepThroughThePagesInMenuOrder)
{
    start();
    const auto step = [&](uint32_t vk) {
        pass({key_down(vk)});
        pass({key_up(vk)});
        EXPECT_EQ(g_show.scroll, 0);
        return shown_page();
    };
    std::vector<int32_t> rightwards, leftwards;
    for (int i = 0; i < 6; ++i)
        rightwards.push_back(step(VK_RIGHT));
    EXPECT_EQ(rightwards, (std::vector<int32_t>{3, 0, 1, 2, 4, PAGE_DEFAULT}));
    for (int i = 0; i < 6; ++i)
        leftwards.push_back(step(VK_LEFT));
    EXPECT_EQ(leftwards, (std::vector<int32_t>{4, 2, 1, 0, 3, PAGE_DEFAULT}));

    click(row_y(2));
    ASSERT_EQ(shown_page(), 1);
    EXPECT_EQ(step(VK_RIGHT), 2);
    pass({key_down(VK_ESCAPE)});
    EXPECT_EQ(step(VK_LEFT), 4) << "from the cover again after Escape";
    for (uint32_t modifier : {VK_SHIFT, VK_CONTROL}) {
        SCOPED_TRACE(modifier);
        pass({key_down(modifier), key_down(VK_RIGHT), key_up(VK_RIGHT), key_down(VK_LEFT), key_up(VK_LEFT),
              key_up(modifier)});
        EXPECT_EQ(shown_page(), 4);
    }
}

// A gamepad's buttons as the presentation meets them: A opens the first row from the
// cover and nothing on a page, the shoulders step through the pages, B goes back to the
// cover and never quits, Start goes back and on the cover ends the run.
TEST_F(PagesTest, GamepadButtonsOpenStepGoBackAndQuit)
{
    start();
    const auto press = [&](PadButton button) {
        return pass({window_pad_button(&fake_window_handle, button, true),
                     window_pad_button(&fake_window_handle, button, false)});
    };
    EXPECT_EQ(press(PAD_A), 1);
    EXPECT_EQ(shown_page(), 3);
    press(PAD_A);
    EXPECT_EQ(shown_page(), 3) << "A on a page";
    press(PAD_RIGHT_SHOULDER);
    EXPECT_EQ(shown_page(), 0);
    press(PAD_LEFT_SHOULDER);
    EXPECT_EQ(shown_page(), 3);
    EXPECT_EQ(press(PAD_B), 1);
    EXPECT_EQ(shown_page(), PAGE_DEFAULT);
    EXPECT_EQ(press(PAD_B), 1) << "B on the cover goes on";
    press(PAD_LEFT_SHOULDER);
    EXPECT_EQ(shown_page(), 4);
    EXPECT_EQ(press(PAD_START), 1);
    EXPECT_EQ(shown_page(), PAGE_DEFAULT);
    EXPECT_EQ(press(PAD_START), 0) << "Start on the cover ends the run";
}

TEST_F(PagesTest, EscapeReturnsToTheCoverAndQuitsThere)
{
    start();
    click(row_y(2));
    ASSERT_EQ(shown_page(), 1);
    EXPECT_EQ(pass({key_down(VK_ESCAPE)}), 1);
    EXPECT_EQ(shown_page(), PAGE_DEFAULT);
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
    EXPECT_EQ(shown_page(), PAGE_DEFAULT);
    EXPECT_EQ(g_show.scroll, 0);
    EXPECT_EQ(g_fake.presents.size(), presents + 2) << "the loading band, then the frame";
    pass({at(WM_RBUTTONUP, 5, 5)});
    click(row_y(3));
    ASSERT_EQ(shown_page(), 2);
    pass({at(WM_RBUTTONDOWN, 5, 5, MK_RBUTTON)});
    EXPECT_EQ(shown_page(), PAGE_DEFAULT);
}

TEST_F(PagesTest, WheelStepsOf32AreClampedToThePage)
{
    start();
    click(row_y(1));  // page 0: 400 rows on 300, scroll from -100 to 0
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
    click(row_y(0));  // intro: 460 rows, scroll from -160 to 0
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
    click(row_y(0));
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
    click(row_y(0));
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
    click(row_y(0));
    pass({at(WM_MOUSEMOVE, 0, 0, 0)});
    pass({wheel(-1)});
    pass({at(WM_LBUTTONUP, 5, 5)});
    pass({wheel(-1)});
    ASSERT_EQ(g_show.scroll, -64);
    pass({at(WM_RBUTTONDOWN, 100, 100, MK_RBUTTON)});
    ASSERT_EQ(shown_page(), PAGE_DEFAULT);
    EXPECT_EQ(g_show.drag_start_scroll, -64);
    pass({at(WM_MOUSEMOVE, 100, 110, MK_RBUTTON)});
    EXPECT_EQ(g_show.scroll, -54);
    pass({at(WM_MOUSEMOVE, 100, 80, MK_RBUTTON)});
    EXPECT_EQ(g_show.scroll, -60) << "the cover's range: 360 rows on 300";
}

TEST_F(PagesTest, AHeldKeyKeepsActingAcrossASwitch)
{
    start();
    click(row_y(0));
    pass({key_down(VK_DOWN)}, 500);
    pass({key_down(VK_ESCAPE)}, 500);
    EXPECT_EQ(shown_page(), PAGE_DEFAULT);
    EXPECT_EQ(g_show.key_velocity, -80);
    EXPECT_FLOAT_EQ(g_show.scroll, -40);
}

TEST_F(PagesTest, WaterContinuesFromItsPhasesAfterAWrappingPage)
{
    start();
    click(row_y(1));
    for (int i = 0; i < 3; ++i)
        pass({}, 200);
    const float phase_a = g_show.phase_a;
    const float phase_b = g_show.phase_b;
    EXPECT_GT(phase_a, 0);
    pass({key_down(VK_ESCAPE)}, 0);
    click(row_y(3));  // page 2, wrapping background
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
    click(row_y(4));  // about: 500 wide, centred on 640
    ASSERT_NE(g_show.page, nullptr);
    EXPECT_EQ(g_show.page->width, 640);
    EXPECT_EQ(g_show.page->pixels[0], 128);
    EXPECT_EQ(g_show.page->pixels[639], 128);
    ASSERT_NE(g_show.background, nullptr);
    EXPECT_EQ(g_show.background->width, 640) << "a wider wrapping background keeps only the columns shown";
    pass({key_down(VK_ESCAPE)});
    click(row_y(0));  // intro over back4, 100 wide: tiled to the screen's width
    ASSERT_NE(g_show.background, nullptr);
    EXPECT_EQ(g_show.background->width, 640);
    EXPECT_EQ(g_show.background->height, 30);
    const auto* back = reinterpret_cast<const uint32_t*>(g_show.background->pixels);
    EXPECT_EQ(back[5] & 0xFFFFFF, back[105] & 0xFFFFFF);
    pass({key_down(VK_ESCAPE)});
    click(row_y(2));  // page 1 without its background
    EXPECT_EQ(g_show.background, nullptr);
    EXPECT_NE(g_show.page, nullptr);
    EXPECT_EQ(pass({}, 100), 1);
    pass({key_down(VK_ESCAPE)});
    click(row_y(3));  // page 2 without its page picture: no scrolling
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
    jpeg_encode_file("data/water.jpg", 100, 60, [](int x, int y) { return uint32_t((x * 2) << 16 | (y * 4) << 8 | 7); });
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
    click(row_y(1));
    EXPECT_EQ(shown_page(), 0);
    pass({key_down(VK_NEXT)}, 2000);
    EXPECT_FLOAT_EQ(g_show.scroll, -250) << "page 0: 400 rows on 150";
    pass({key_down(VK_ESCAPE)});
    click(row_y(0));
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
    click(row_y(1));
    pass({key_down(VK_ESCAPE)});
    shut_down();
    started_ = false;
    EXPECT_EQ(mem_dynamic_head(), nullptr);
    EXPECT_EQ(mem_storage_head(), nullptr);
    EXPECT_FALSE(std::filesystem::exists("mem_dynamic"));
    EXPECT_FALSE(std::filesystem::exists("mem_storage"));
}

// A data folder with a compiled manifest runs that issue: its title on the window, its
// cover first, keys 1 to 9 on its nine rows, Right and Left in its menu order, Escape back
// to its cover. The rows open the pages in reverse, so that row and page differ; each
// page's picture has a height of its own.
TEST_F(PagesTest, TheManifestOfTheDataFolderIsTheIssueShown)
{
    Issue issue{};
    std::snprintf(issue.title, sizeof issue.title, "Issue two");
    issue.page_count = ISSUE_MAX_PAGES;
    issue.cover = ISSUE_MAX_PAGES - 1;
    const auto height_of = [](int32_t page) { return 304 + 8 * page; };
    for (int32_t page = 0; page < issue.page_count; ++page) {
        IssuePage& entry = issue.pages[page];
        std::snprintf(entry.background, sizeof entry.background, "back1.jpg");
        std::snprintf(entry.page, sizeof entry.page, "p%d.jpg", page);
        entry.water_mode = page % 2;
        entry.menu_active = page == issue.cover;
        jpeg_encode_file(std::string("data/") + entry.page, 640, height_of(page),
                         [](int, int) { return uint32_t(128 << 16 | 128 << 8 | 128); });
    }
    issue.menu_count = ISSUE_MAX_MENU_ROWS;
    for (int32_t row = 0; row < issue.menu_count; ++row)
        issue.menu_pages[row] = issue.menu_count - 1 - row;
    issue.track_count = 1;
    std::snprintf(issue.tracks[0], sizeof issue.tracks[0], "music1.ogg");
    char text[ISSUE_FILE_MAX];
    const int32_t length = issue_format(issue, text, sizeof text);
    ASSERT_GT(length, 0);
    write_file("data/issue.dat", std::string(text, size_t(length)));

    start();
    EXPECT_EQ(g_fake.title, "Issue two");
    const auto shown = [&] { return g_show.page ? (g_show.page->height - 304) / 8 : -1; };
    ASSERT_EQ(shown(), issue.cover);
    for (int32_t row = 0; row < issue.menu_count; ++row) {
        const uint32_t vk = virtual_key(menu_row_key(row));
        pass({key_down(vk)});
        pass({key_up(vk)});
        EXPECT_EQ(shown(), issue.menu_pages[row]) << "key " << row + 1;
        pass({key_down(VK_ESCAPE)});
        EXPECT_EQ(shown(), issue.cover);
    }
    click(row_y(8));
    EXPECT_EQ(shown(), 0) << "the ninth row by the mouse";
    pass({key_down(VK_ESCAPE)});
    for (const int32_t expected : {8, 7}) {
        pass({key_down(VK_RIGHT)});
        pass({key_up(VK_RIGHT)});
        EXPECT_EQ(shown(), expected);
    }
    for (const int32_t expected : {8, issue.cover, 0}) {
        pass({key_down(VK_LEFT)});
        pass({key_up(VK_LEFT)});
        EXPECT_EQ(shown(), expected);
    }
}

// A damaged manifest is named on standard error, and the fixed table is shown.
TEST_F(PagesTest, ADamagedManifestGivesItsLineAndTheFixedTable)
{
    write_file("data/issue.dat", "ombrel issue 1\ntitle Two\npage nonsense\n");
    testing::internal::CaptureStderr();
    start();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("data/issue.dat:3:"), std::string::npos) << said;
    EXPECT_EQ(g_fake.title, PAGE_TITLE);
    EXPECT_EQ(shown_page(), PAGE_DEFAULT);
}

}  // namespace
