// The program's frame, compose_frame_if_changed: a run of frames at 60 a second gives
// every screen and state compose_frame gives, on every path, while it leaves a screen
// alone when the frame's inputs did not change, until the screen is said to have changed.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "app/frame.h"
#include "app/pages.h"
#include "frame_scene.h"

namespace {

constexpr Screen RUN_SCREEN = {97, 61};
constexpr int32_t RUN_FRAMES = 64;

struct RunCase {
    const char* name;
    int32_t water_mode;
    WaterKind water;
    FramePath path;
    int32_t threads;
};

const RunCase RUN_CASES[] = {
    {"WaterReference", 1, WATER_GENTLE, FRAME_REFERENCE, 1},
    {"WaterFused", 1, WATER_NOISE, FRAME_FUSED, 1},
    {"WaterVector", 1, WATER_LETTERING, FRAME_VECTOR, 1},
    {"WaterVectorOnFourThreads", 1, WATER_DOTS, FRAME_VECTOR, 4},
    {"WrapFused", 0, WATER_GENTLE, FRAME_FUSED, 1},
    {"WrapVector", 0, WATER_GENTLE, FRAME_VECTOR, 4},
};

class FrameUnchanged : public FrameSceneTest, public testing::WithParamInterface<RunCase> {
protected:
    void SetUp() override
    {
        FrameSceneTest::SetUp();
        frame_forget();
    }

    // A start at rest with whole phases, so that the first frames do not change them.
    ShowState rest_scene(int32_t water_mode, WaterKind water, std::mt19937& random)
    {
        ShowState start = scene(RUN_SCREEN, water_mode, water, BACK_SCREEN, random);
        start.velocity = 0;
        start.phase_a = 300.0f;
        start.phase_b = 700.0f;
        start.frame_number = 5;
        start.last_tick = TestClock::ticks;
        return start;
    }

    // The screens of a run from `start`, a frame every 16 or 17 ms as at 60 a second. The
    // reader acts before some frames: a fling that coasts to rest, motion off and on, and
    // contrast on and off.
    std::vector<std::vector<uint32_t>> run(const ShowState& start, uint32_t first_tick, bool if_changed,
                                           std::vector<ShowState>& states)
    {
        g_show = start;
        TestClock::ticks = first_tick;
        std::vector<std::vector<uint32_t>> screens;
        for (int32_t frame = 0; frame < RUN_FRAMES; ++frame) {
            if (frame == 12)
                g_show.velocity = -30.0f;
            if (frame == 36)
                show_set_reading(0, -1);
            if (frame == 44)
                show_set_reading(1, 1);
            if (frame == 52)
                show_set_reading(-1, 0);
            TestClock::ticks += frame % 3 == 0 ? 17 : 16;
            if (!if_changed) {
                compose_frame();
            } else if (!compose_frame_if_changed() && !screens.empty()) {
                EXPECT_EQ(screen_, screens.back()) << "a frame said to be unchanged, at frame " << frame;
            }
            screens.push_back(screen_);
            states.push_back(g_show);
        }
        return screens;
    }
};

TEST_P(FrameUnchanged, ARunAt60FramesASecondGivesEveryFrameComposeFrameGives)
{
    const RunCase& c = GetParam();
    if (c.path > frame_best_path())
        GTEST_SKIP() << "this build or processor has no " << path_name(c.path) << " path";
    std::mt19937 random(97);
    const ShowState start = rest_scene(c.water_mode, c.water, random);
    const uint32_t first_tick = TestClock::ticks;
    const std::vector<uint32_t> before = screen_;
    ASSERT_EQ(frame_select_path(c.path), c.path);
    const int32_t threads = frame_pool_start(c.threads);

    std::vector<ShowState> drawn_states, kept_states;
    const auto drawn = run(start, first_tick, false, drawn_states);
    screen_ = before;
    g_device.screen = screen_.data();
    frame_forget();
    const auto kept = run(start, first_tick, true, kept_states);

    int32_t repeated = 0;
    for (int32_t frame = 0; frame < RUN_FRAMES; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame << " on " << threads << " threads");
        ASSERT_EQ(kept[frame], drawn[frame]);
        EXPECT_EQ(kept_states[frame].phase_a, drawn_states[frame].phase_a);
        EXPECT_EQ(kept_states[frame].phase_b, drawn_states[frame].phase_b);
        EXPECT_EQ(kept_states[frame].scroll, drawn_states[frame].scroll);
        EXPECT_EQ(kept_states[frame].last_tick, drawn_states[frame].last_tick);
        repeated += frame > 0 && drawn[frame] == drawn[frame - 1];
    }
    // At rest the whole phases move every fourth frame or so, and a still page every frame
    // repeats: without repeats the run would not try the frames kept.
    EXPECT_GT(repeated, RUN_FRAMES / 3);
}

INSTANTIATE_TEST_SUITE_P(Runs, FrameUnchanged, testing::ValuesIn(RUN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// The ways the screen or the pictures change outside the frame, each of which must have
// the next frame drawn.
struct ForgetCase {
    const char* name;
    std::function<void()> change;
};

TEST_F(FrameUnchanged, AFrameOfUnchangedInputsKeepsTheScreenUntilItIsSaidToHaveChanged)
{
    std::mt19937 random(5);
    g_show = rest_scene(1, WATER_GENTLE, random);
    const ForgetCase cases[] = {
        {"frame_forget", [] { frame_forget(); }},
        {"the loading screen", [] { page_show_loading(); }},
        {"the motion step", [] { motion_step(); }},
    };
    compose_frame_if_changed();
    const std::vector<uint32_t> shown = screen_;
    const size_t inside = size_t(RUN_SCREEN.width) * 20 + 30;
    for (const ForgetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A millisecond later the phases and rows are the same: the screen is not drawn.
        screen_[inside] ^= 0x00FFFFFFu;
        TestClock::ticks += 1;
        compose_frame_if_changed();
        EXPECT_NE(screen_[inside], shown[inside]);

        c.change();
        TestClock::ticks += 1;
        compose_frame_if_changed();
        EXPECT_EQ(screen_, shown);
    }
}

TEST_F(FrameUnchanged, NewPicturesOrAnotherPathAreDrawn)
{
    std::mt19937 random(11);
    g_show = rest_scene(1, WATER_GENTLE, random);
    compose_frame_if_changed();
    const std::vector<uint32_t> first = screen_;

    // The same pictures in other blocks, with the background's pixels changed.
    Image* background = g_show.background;
    g_show.background = test_screen_picture(RUN_SCREEN.width, RUN_SCREEN.height, [&](int32_t, int32_t) { return random(); });
    show_release(background);
    TestClock::ticks += 1;
    compose_frame_if_changed();
    EXPECT_NE(screen_, first);
    const std::vector<uint32_t> second = screen_;

    const FramePath other = frame_selected_path() == FRAME_REFERENCE ? FRAME_FUSED : FRAME_REFERENCE;
    ASSERT_EQ(frame_select_path(other), other);
    screen_.assign(screen_.size(), 0);
    TestClock::ticks += 1;
    compose_frame_if_changed();
    EXPECT_EQ(screen_, second);
}

}  // namespace
