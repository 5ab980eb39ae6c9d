// The reader's switches: motion 0 stills the water and the background while the page
// still scrolls, contrast 1 lays the page over the plain ground, both on every path and
// thread count; the keys M and C flip them, a held key once; the settings set them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/frame_pool.h"
#include "app/show.h"
#include "app/show_events.h"
#include "frame_scene.h"
#include "show_fixture.h"

namespace {

struct SceneCase {
    Screen screen;
    int32_t water_mode;
    WaterKind water;
};

// Both modes, the gentle water and noise, screens of few rows and of the program's size.
const SceneCase SCENES[] = {
    {{640, 300}, 1, WATER_GENTLE}, {{37, 6}, 1, WATER_NOISE}, {{1000, 150}, 1, WATER_GENTLE},
    {{640, 300}, 0, WATER_GENTLE}, {{33, 4}, 0, WATER_GENTLE}, {{17, 40}, 0, WATER_GENTLE},
};

std::string scene_name(const SceneCase& c)
{
    return std::to_string(c.screen.width) + " x " + std::to_string(c.screen.height) + ", " +
           picture_names(c.water_mode, c.water, BACK_SCREEN);
}

class ReadingFrameTest : public FrameSceneTest {
protected:
    // Each path this build holds on one thread and on as many as the build draws on.
    template <typename Check>
    void on_every_path(Check check)
    {
        const int32_t most_threads = frame_pool_start(4);
        for (FramePath path : ALL_PATHS) {
            if (path > frame_best_path())
                continue;
            for (int32_t threads : {1, most_threads}) {
                SCOPED_TRACE(testing::Message() << path_name(path) << " on " << threads << " threads");
                check(path, threads);
            }
        }
    }

    // The scene of `c` at rest, and in `before` a screen of random words to draw over.
    ShowState resting_scene(const SceneCase& c, std::mt19937& random, std::vector<uint32_t>& before)
    {
        ShowState start = scene(c.screen, c.water_mode, c.water, BACK_SCREEN, random);
        start.velocity = 0;
        before.resize(screen_.size());
        for (uint32_t& word : before)
            word = random();
        return start;
    }

    // The page rows from `first` on, as a page of its own; released by the test.
    static Image* page_from_row(const Image* page, int32_t first)
    {
        return test_grey(page->width, page->height - first,
                         [&](int32_t x, int32_t y) { return page->pixels[(y + first) * page->width + x]; });
    }
};

// With motion off a frame later is the same frame, the phases stay, and a scrolled page
// lies over the background of the page's top: the frame equals the moving scene's at
// scroll 0 with the page cut to start at the scrolled row. The moving scene itself
// changes in time (water) and under the scroll (both modes), so each check can fail.
TEST_F(ReadingFrameTest, MotionOffStillsTheBackgroundWhileThePageScrolls)
{
    std::mt19937 random(41);
    for (const SceneCase& c : SCENES) {
        SCOPED_TRACE(scene_name(c));
        std::vector<uint32_t> before;
        ShowState start = resting_scene(c, random, before);
        start.frame_number = 1;
        start.frame_time = 0.1f;
        // Two rows at least, so that the moving background's half of it is a row.
        start.scroll = -float(2 + random() % uint32_t(c.screen.height + 3));
        const uint32_t first_tick = TestClock::ticks;
        ShowState still = start;
        still.motion = 0;
        Image* cut = page_from_row(start.page, -int32_t(start.scroll));
        ShowState top = start;
        top.scroll = 0;
        top.page = cut;

        on_every_path([&](FramePath path, int32_t threads) {
            TestClock::ticks = first_tick;
            const std::vector<uint32_t> first = draw(path, threads, still, before, true);
            ShowState next = g_show;
            TestClock::ticks += 137;
            EXPECT_EQ(draw(path, threads, next, first, true), first) << "a frame later";
            EXPECT_EQ(g_show.phase_a, start.phase_a);
            EXPECT_EQ(g_show.phase_b, start.phase_b);

            TestClock::ticks = first_tick;
            EXPECT_EQ(first, draw(path, threads, top, before, true)) << "the page over the top's background";
            EXPECT_NE(first, draw(path, threads, start, before, true)) << "the moving background follows the scroll";
            if (c.water_mode == 1) {
                next = g_show;
                const std::vector<uint32_t> moving = screen_;
                TestClock::ticks += 137;
                EXPECT_NE(draw(path, threads, next, moving, true), moving) << "the moving water changes in time";
            }
        });
        show_release(cut);
    }
}

// The reader's scroll, its speed and the friction are those of the moving scene.
TEST_F(ReadingFrameTest, MotionOffLeavesThePageItsScrollAndSpeed)
{
    std::mt19937 random(42);
    ShowState start = scene({640, 300}, 1, WATER_GENTLE, BACK_SCREEN, random);
    start.velocity = 90;
    start.frame_number = 1;
    const std::vector<uint32_t> before(screen_.size(), 0);
    TestClock::ticks = start.last_tick + 100;
    draw(FRAME_REFERENCE, 1, start, before, true);
    const ShowState moving = g_show;
    ShowState still = start;
    still.motion = 0;
    draw(FRAME_REFERENCE, 1, still, before, true);
    EXPECT_EQ(g_show.scroll, moving.scroll);
    EXPECT_EQ(g_show.velocity, moving.velocity);
    EXPECT_NE(g_show.scroll, start.scroll);
}

// Grey `level` of the screen pixel, with the top byte of a pixel the page has not blended.
uint32_t ground_grey(int32_t level, bool blended)
{
    const uint32_t grey = uint32_t(std::clamp(level, 0, 255)) * 0x010101u;
    return blended ? grey : grey | 0xFF000000u;
}

// Every screen pixel is the plain ground, 0x404040, with the page's value v - 128 added
// to each channel where v is not neutral: rows 0 and H - 1 and the page's neutral
// columns the ground itself, whatever the mode, water, background and scroll.
TEST_F(ReadingFrameTest, ContrastLaysThePageOverThePlainGround)
{
    ASSERT_EQ(FRAME_GROUND, ground_grey(0x40, false));
    std::mt19937 random(43);
    for (const SceneCase& c : SCENES) {
        SCOPED_TRACE(scene_name(c));
        std::vector<uint32_t> before;
        ShowState start = resting_scene(c, random, before);
        start.contrast = 1;
        const int32_t width = c.screen.width;
        const int32_t height = c.screen.height;
        const Image* page = start.page;
        const int32_t page_row = -int32_t(start.scroll);
        std::vector<uint32_t> expected(before.size(), FRAME_GROUND);
        for (int32_t y = 1; y < height - 1; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const int32_t row = page_row + y - 1;
                const int32_t v = row < page->height ? page->pixels[row * width + x] : 128;
                expected[size_t(y) * width + x] = ground_grey(0x40 + v - 128, v != 128);
            }
        const uint32_t tick = TestClock::ticks;
        on_every_path([&](FramePath path, int32_t threads) {
            TestClock::ticks = tick;
            EXPECT_EQ(draw(path, threads, start, before, true), expected);
        });
    }
}

Event key_event(int32_t type, int32_t key) { return {type, 0, 0, 0, key, EVENT_EXTRA}; }
Event down(int32_t key) { return key_event(EVENT_KEY_DOWN, key); }
Event up(int32_t key) { return key_event(EVENT_KEY_UP, key); }

struct SwitchCase {
    const char* name;
    std::vector<Event> events;
    int32_t motion, contrast;
};

// Repeats are presses without a release between them.
const SwitchCase SWITCH_CASES[] = {
    {"M stills", {down(KEY_MOTION), up(KEY_MOTION)}, 0, 0},
    {"M twice moves again", {down(KEY_MOTION), up(KEY_MOTION), down(KEY_MOTION), up(KEY_MOTION)}, 1, 0},
    {"a held M flips once", {down(KEY_MOTION), down(KEY_MOTION), down(KEY_MOTION), up(KEY_MOTION)}, 0, 0},
    {"C lays the ground", {down(KEY_CONTRAST), up(KEY_CONTRAST)}, 1, 1},
    {"C twice takes it away", {down(KEY_CONTRAST), up(KEY_CONTRAST), down(KEY_CONTRAST)}, 1, 0},
    {"M and C", {down(KEY_MOTION), up(KEY_MOTION), down(KEY_CONTRAST), down(KEY_CONTRAST)}, 0, 1},
    {"C pressed while M is held", {down(KEY_MOTION), down(KEY_CONTRAST), down(KEY_CONTRAST), up(KEY_CONTRAST)}, 0, 1},
    {"Shift+M is another key", {down(KEY_MOTION | KEY_SHIFT)}, 1, 0},
    {"M let go with Shift down is let go",
     {down(KEY_MOTION), up(KEY_MOTION | KEY_SHIFT), down(KEY_MOTION)}, 1, 0},
    {"other letters switch nothing", {down('n'), down('b'), up('n')}, 1, 0},
};

TEST_F(ShowTest, SwitchKeysFlipTheirSwitchOncePerPress)
{
    for (const SwitchCase& c : SWITCH_CASES) {
        SCOPED_TRACE(c.name);
        g_show = SHOW_INITIAL;
        for (const Event& event : c.events)
            EXPECT_EQ(show_handle_event(event), SHOW_EVENT_GO_ON);
        EXPECT_EQ(g_show.motion, c.motion);
        EXPECT_EQ(g_show.contrast, c.contrast);
    }
}

struct ReadingSettingsCase {
    int32_t motion_before, contrast_before;
    int32_t motion_given, contrast_given;
    int32_t motion, contrast;
};

// A negative value is a setting left unset; motion moves for any value but 0, the plain
// ground comes for 1 alone.
TEST_F(ShowTest, ReadingSettingsSetTheSwitches)
{
    const ReadingSettingsCase cases[] = {
        {1, 0, -1, -1, 1, 0}, {0, 1, -1, -1, 0, 1}, {1, 0, 0, 1, 0, 1}, {0, 1, 1, 0, 1, 0},
        {0, 1, 2, 2, 1, 0},   {0, 0, -1, 1, 0, 1},  {1, 1, 0, -1, 0, 1},
    };
    for (const ReadingSettingsCase& c : cases) {
        g_show.motion = c.motion_before;
        g_show.contrast = c.contrast_before;
        show_set_reading(c.motion_given, c.contrast_given);
        EXPECT_EQ(g_show.motion, c.motion) << c.motion_given << " " << c.contrast_given;
        EXPECT_EQ(g_show.contrast, c.contrast) << c.motion_given << " " << c.contrast_given;
    }
}

}  // namespace
