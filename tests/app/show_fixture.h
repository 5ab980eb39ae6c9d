// Test support for the presentation: a screen and ShowState set up and torn down per
// test inside a TempWorkDir, pictures from tracked memory (so that the code under test
// may release them), and a frame clock the test sets by hand.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "app/frame.h"
#include "app/show.h"
#include "core/mem.h"
#include "image/image.h"
#include "support/temp_dir.h"

struct TestClock {
    static inline uint32_t ticks = 0;
    static uint32_t read_ticks() { return ticks; }
};

// A picture of width x height pixels of `bytes` bytes, each byte from fill(x, y, byte).
inline Image* test_picture(int32_t width, int32_t height, int32_t bytes,
                           const std::function<uint8_t(int32_t, int32_t, int32_t)>& fill)
{
    Image* image = image_new(width, height, bytes);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t b = 0; b < bytes; ++b)
                image->pixels[(y * width + x) * bytes + b] = fill(x, y, b);
    return image;
}

inline Image* test_grey(int32_t width, int32_t height, const std::function<uint8_t(int32_t, int32_t)>& fill)
{
    return test_picture(width, height, 1, [&](int32_t x, int32_t y, int32_t) { return fill(x, y); });
}

// A screen-format picture whose pixel (x, y) is the word fill(x, y).
inline Image* test_screen_picture(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& fill)
{
    Image* image = test_picture(width, height, 4, [](int32_t, int32_t, int32_t) { return 0; });
    auto* words = reinterpret_cast<uint32_t*>(image->pixels);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            words[y * width + x] = fill(x, y);
    return image;
}

inline Image* test_random_grey(int32_t width, int32_t height, std::mt19937& random)
{
    return test_grey(width, height, [&](int32_t, int32_t) { return uint8_t(random()); });
}

class ShowTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_show = SHOW_INITIAL;
        g_device = {};
        g_frame_clock = {TestClock::read_ticks};
        TestClock::ticks = 1000;
        saved_path_ = frame_selected_path();
    }
    void TearDown() override
    {
        show_release_all();
        g_show = SHOW_INITIAL;
        g_device = {};
        frame_select_path(saved_path_);
    }

    // A screen of width x height pixels, every pixel `fill`.
    void make_screen(int32_t width, int32_t height, uint32_t fill = 0)
    {
        screen_.assign(size_t(width) * height, fill);
        g_device.screen_width = width;
        g_device.screen_height = height;
        g_device.screen = screen_.data();
    }
    uint32_t pixel(int32_t x, int32_t y) const { return screen_[size_t(y) * g_device.screen_width + x]; }
    void add_height_map()
    {
        g_show.height_map = test_grey(g_device.screen_width, g_device.screen_height, [](int32_t, int32_t) { return 0; });
    }

    TempWorkDir dir_;
    std::vector<uint32_t> screen_;
    FramePath saved_path_ = FRAME_REFERENCE;
};

inline const FramePath ALL_PATHS[] = {FRAME_REFERENCE, FRAME_FUSED, FRAME_VECTOR};

inline const char* path_name(FramePath path)
{
    return path == FRAME_REFERENCE ? "reference" : path == FRAME_FUSED ? "fused" : "vector";
}
