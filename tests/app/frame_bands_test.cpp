// Every path agrees with the reference, byte for byte and in the state it leaves: on
// every water picture (the gentle kind and the worst cases), tiny, odd and large screen
// sizes, both modes, backgrounds of the sizes the frame takes, random scrolls, phases and
// clocks, whole frames and motion steps, drawn in bands on one to four threads. And the
// `threads` property sets how many threads draw.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/frame.h"
#include "app/frame_internal.h"
#include "app/frame_pool.h"
#include "app/show.h"
#include "core/pool.h"
#include "core/prop.h"
#include "show_fixture.h"
#include "water_pictures.h"

namespace {

struct Screen {
    int32_t width, height;
};

void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.width << " x " << screen.height; }

// Screens of one to three rows, rows fewer than one band, widths that are no multiple of
// 8 or 16, a screen taller than the steepest read (1020 rows) and screens far wider than
// high.
constexpr Screen SCREENS[] = {{1, 3},    {5, 1},     {16, 3},     {48, 2},     {17, 5},    {33, 4},
                              {31, 9},   {37, 6},    {47, 13},    {17, 40},    {100, 40},  {64, 64},
                              {1920, 20}, {1917, 61}, {1283, 97},  {1000, 150}, {640, 300}, {641, 301},
                              {523, 769}, {250, 1100}};

// The background's size beside the screen's, as the frame takes it: the screen's own, or
// odd: a water background taller than the screen, a wrapping background wider by a width
// that is no multiple of 8, or with fewer rows than the screen.
enum BackgroundSize { BACK_SCREEN, BACK_TALL_OR_WIDE, BACK_FEW_ROWS };

class FrameBandsTest : public ShowTest {
protected:
    void TearDown() override
    {
        frame_pool_stop();
        prop_set(PROP_THREADS, -1);
        ShowTest::TearDown();
    }

    // The start state: the screen and every picture, a page taller than the screen with
    // runs of neutral values, and a scroll, phases and clock drawn from `random`.
    ShowState scene(Screen screen, int32_t water_mode, WaterKind water, BackgroundSize size, std::mt19937& random)
    {
        show_release_all();
        g_show = SHOW_INITIAL;
        make_screen(screen.width, screen.height);
        add_height_map();
        g_show.water1 = water_picture(water, 0);
        g_show.water2 = water_picture(water, 1);
        const bool odd = size != BACK_SCREEN;
        const int32_t back_width = water_mode == 1 || !odd ? screen.width : screen.width + 13;
        const int32_t back_height = water_mode == 1 ? screen.height + (odd ? 37 : 0)
                                    : size == BACK_FEW_ROWS ? 7
                                                            : screen.height + 333;
        g_show.background =
            test_screen_picture(back_width, back_height, [&](int32_t, int32_t) { return uint32_t(random()); });
        g_show.page = test_grey(screen.width, 2 * screen.height + 5, [&](int32_t x, int32_t) {
            return (x / 16) % 3 == 0 || random() % 4 == 0 ? uint8_t(128) : uint8_t(random());
        });
        ShowState start = g_show;
        start.water_mode = water_mode;
        start.scroll = -float(random() % uint32_t(screen.height + 4));
        start.velocity = float(int32_t(random() % 400) - 200);
        start.phase_a = float(random() % 100000) / 7.0f;
        start.phase_b = float(random() % 100000) / 3.0f;
        start.frame_time = float(random() % 100) / 1000.0f;
        start.frame_number = random() % 4 == 0 ? 0 : 1 + int32_t(random() % 1000);
        start.last_tick = random();
        TestClock::ticks = start.last_tick + random() % 200;
        return start;
    }

    // One frame (or motion step) from `start` and `screen` with the path and threads given.
    std::vector<uint32_t> draw(FramePath path, int32_t threads, const ShowState& start,
                               const std::vector<uint32_t>& screen, bool whole_frame)
    {
        EXPECT_EQ(frame_select_path(path), path);
        EXPECT_EQ(frame_pool_start(threads), threads);
        g_show = start;
        screen_ = screen;
        g_device.screen = screen_.data();
        whole_frame ? compose_frame() : motion_step();
        return screen_;
    }
};

std::string picture_names(int32_t water_mode, WaterKind water, BackgroundSize size)
{
    const char* sizes[] = {"screen", "tall or wide", "few rows"};
    return std::string(water_mode == 1 ? "water, " : "wrap, ") + WATER_KIND_NAMES[water] + " water, background " +
           sizes[size];
}

class FramePathsAgree : public FrameBandsTest, public testing::WithParamInterface<Screen> {};

TEST_P(FramePathsAgree, OnEveryPictureAndThreadCount)
{
    const Screen screen = GetParam();
    std::mt19937 random(uint32_t(screen.width * 7919 + screen.height));
    for (int32_t water_mode : {1, 0})
        for (WaterKind water : WATER_KINDS)
            for (BackgroundSize size : {BACK_SCREEN, BACK_TALL_OR_WIDE, BACK_FEW_ROWS}) {
                // The water pictures do not take part in the wrapping mode, nor does a
                // short background in the water mode.
                if ((water_mode == 0 && water != WATER_GENTLE) || (water_mode == 1 && size == BACK_FEW_ROWS))
                    continue;
                SCOPED_TRACE(picture_names(water_mode, water, size));
                const ShowState start = scene(screen, water_mode, water, size, random);
                std::vector<uint32_t> before(screen_.size());
                for (uint32_t& word : before)
                    word = random();
                for (bool whole_frame : {true, false}) {
                    const std::vector<uint32_t> reference = draw(FRAME_REFERENCE, 1, start, before, whole_frame);
                    const ShowState expected = g_show;
                    for (FramePath path : {FRAME_FUSED, FRAME_VECTOR}) {
                        if (path > frame_best_path())
                            continue;
                        for (int32_t threads : {1, 2, 3, 4}) {
                            SCOPED_TRACE(testing::Message() << path_name(path) << " on " << threads << " threads"
                                                            << (whole_frame ? ", frame" : ", motion step"));
                            ASSERT_EQ(draw(path, threads, start, before, whole_frame), reference);
                            EXPECT_EQ(g_show.scroll, expected.scroll);
                            EXPECT_EQ(g_show.velocity, expected.velocity);
                            EXPECT_EQ(g_show.phase_a, expected.phase_a);
                            EXPECT_EQ(g_show.phase_b, expected.phase_b);
                            EXPECT_EQ(g_show.last_tick, expected.last_tick);
                            EXPECT_EQ(g_show.frame_time, expected.frame_time);
                        }
                    }
                }
            }
}

INSTANTIATE_TEST_SUITE_P(Screens, FramePathsAgree, testing::ValuesIn(SCREENS), [](const auto& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

// The kernels alone, given bands of every kind of height: one row, a few rows, rows
// that are no multiple of anything, one band holding the screen's first or last row.
TEST_F(FrameBandsTest, BandsOfAnyHeightGiveTheWholeFrame)
{
    std::mt19937 random(7);
    const Screen screen = {301, 67};
    const std::vector<std::vector<int32_t>> cuts = {
        {0, 67}, {0, 1, 2, 3, 66, 67}, {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 67}, {0, 2, 33, 34, 65, 67}};
    std::vector<int32_t> every_row;
    for (int32_t y = 0; y <= screen.height; ++y)
        every_row.push_back(y);
    for (WaterKind water : WATER_KINDS)
        for (int32_t water_mode : {1, 0}) {
            SCOPED_TRACE(picture_names(water_mode, water, BACK_TALL_OR_WIDE));
            g_show = scene(screen, water_mode, water, BACK_TALL_OR_WIDE, random);
            FrameView view;
            ASSERT_TRUE(frame_view(view));
            const WaterPhases phases = frame_water_phases();
            const int32_t first_row = frame_wrap_first_row(view);
            const int32_t page_row = int32_t(random() % 20);
            const auto draw_all = [&](const FrameKernels& kernels, const std::vector<int32_t>& cut) {
                std::fill(screen_.begin(), screen_.end(), 0x5A5A5A5Au);
                for (size_t i = 0; i + 1 < cut.size(); ++i) {
                    const FrameBand band = {cut[i], cut[i + 1]};
                    water_mode == 1 ? kernels.water(view, phases, page_row, band)
                                    : kernels.wrap(view, first_row, page_row, band);
                }
                return screen_;
            };
            frame_select_path(FRAME_REFERENCE);
            const std::vector<uint32_t> reference = draw_all(frame_kernels(), {0, screen.height});
            for (FramePath path : {FRAME_FUSED, FRAME_VECTOR}) {
                if (frame_select_path(path) != path)
                    continue;
                for (const std::vector<int32_t>& cut : cuts)
                    ASSERT_EQ(draw_all(frame_kernels(), cut), reference) << path_name(path) << ", " << cut.size() - 1 << " bands";
                ASSERT_EQ(draw_all(frame_kernels(), every_row), reference) << path_name(path) << ", one row each";
            }
        }
}

// Where no one started the threads, the first frame starts them from the property: 1 is
// the main thread alone, unset is the machine's default.
TEST_F(FrameBandsTest, ThreadsPropertySetsTheDrawingThreads)
{
    std::mt19937 random(5);
    const int32_t default_threads = frame_threads_default(int32_t(std::thread::hardware_concurrency()));
    const struct {
        int32_t property, threads;
    } cases[] = {{1, 1}, {-1, default_threads}, {3, 3}, {0, default_threads}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "threads " << c.property);
        frame_pool_stop();
        prop_set(PROP_THREADS, c.property);
        g_show = scene({64, 48}, 1, WATER_NOISE, BACK_SCREEN, random);
        compose_frame();
        EXPECT_EQ(pool_workers(), c.threads - 1);
        EXPECT_EQ(frame_pool_threads(), c.threads);
    }
}

}  // namespace
