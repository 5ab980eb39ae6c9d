// Test support for the frame's paths and bands: a whole scene (screen, water pictures of
// any kind, background of the sizes the frame takes, page, scroll, phases and clock) drawn
// from `random`, and one frame of it drawn with a chosen path and thread count, with or
// without the background's column-class layout.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/frame_columns.h"
#include "app/frame_pool.h"
#include "app/show.h"
#include "core/prop.h"
#include "show_fixture.h"
#include "water_pictures.h"

struct Screen {
    int32_t width, height;
};

inline void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.width << " x " << screen.height; }

// The background's size beside the screen's, as the frame takes it: the screen's own, or
// odd: a water background taller than the screen, a wrapping background wider by a width
// that is no multiple of 8, or with fewer rows than the screen.
enum BackgroundSize { BACK_SCREEN, BACK_TALL_OR_WIDE, BACK_FEW_ROWS };
// How a frame takes the column-class layout: not at all, in the steep rows whose reads are
// scattered (the rule below 16 MB), or in every steep row (from 16 MB).
enum SceneColumns { COLUMNS_NONE, COLUMNS_SCATTERED_ROWS, COLUMNS_EVERY_STEEP_ROW };
inline constexpr SceneColumns SCENE_COLUMNS[] = {COLUMNS_NONE, COLUMNS_SCATTERED_ROWS, COLUMNS_EVERY_STEEP_ROW};
inline constexpr const char* SCENE_COLUMNS_NAMES[] = {"without the column-class layout",
                                                      "with the column-class layout in scattered rows",
                                                      "with the column-class layout in every steep row"};

class FrameSceneTest : public ShowTest {
protected:
    void TearDown() override
    {
        if (g_show.water_columns == columns_)
            g_show.water_columns = nullptr;
        show_release(columns_);
        frame_pool_stop();
        prop_set(PROP_THREADS, -1);
        ShowTest::TearDown();
    }

    // The start state: the screen and every picture, a page taller than the screen with
    // runs of neutral values, and a scroll, phases and clock drawn from `random`. In water
    // mode columns_ holds the background's column-class layout, which draw() lends the
    // frame when asked to.
    ShowState scene(Screen screen, int32_t water_mode, WaterKind water, BackgroundSize size, std::mt19937& random)
    {
        show_release_all();
        show_release(columns_);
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
        if (water_mode == 1)
            columns_ = frame_columns_make(g_show.background, screen.width, screen.height);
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

    // One frame (or motion step) from `start` and `screen` with the path and threads given,
    // and the column-class layout of the scene's background as `columns` says.
    std::vector<uint32_t> draw(FramePath path, int32_t threads, const ShowState& start,
                               const std::vector<uint32_t>& screen, bool whole_frame,
                               SceneColumns columns = COLUMNS_NONE)
    {
        EXPECT_EQ(frame_select_path(path), path);
        EXPECT_EQ(frame_pool_start(threads), threads);
        g_show = start;
        g_show.water_columns = columns != COLUMNS_NONE ? columns_ : nullptr;
        g_show.columns_every_steep_row = columns == COLUMNS_EVERY_STEEP_ROW;
        screen_ = screen;
        g_device.screen = screen_.data();
        whole_frame ? compose_frame() : motion_step();
        g_show.water_columns = nullptr;
        return screen_;
    }

    Image* columns_ = nullptr;
};

inline std::string picture_names(int32_t water_mode, WaterKind water, BackgroundSize size)
{
    const char* sizes[] = {"screen", "tall or wide", "few rows"};
    return std::string(water_mode == 1 ? "water, " : "wrap, ") + WATER_KIND_NAMES[water] + " water, background " +
           sizes[size];
}

