// What device open settles for today's desktops, on the fake window back end: the
// window asked of the platform at the scale property, the frame rate from the fps
// property and the display's refresh, and the visibility the window messages report.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "device/window_ops.h"
#include "device_fixture.h"

namespace {

using WindowView = DeviceTest;

struct ScaleCase {
    const char* config;
    int32_t client_width, client_height;  // asked of the platform
    int32_t screen_width, screen_height;  // what the presentation gets
};

TEST_F(WindowView, TheWindowIsTheScreenTimesTheScale)
{
    const ScaleCase cases[] = {
        {"", 640, 300, 640, 300},
        {"scale 1\n@", 640, 300, 640, 300},
        {"scale 2\n@", 1280, 600, 640, 300},
        {"scale 3\n@", 1920, 900, 640, 300},
        {"scale 8\n@", 5120, 2400, 640, 300},
        {"scale 9\n@", 640, 300, 640, 300},
        {"scale 0\n@", 640, 300, 640, 300},
        {"width 400\nheight 200\nscale 2\n@", 800, 400, 400, 200},
        {"width 10000\nscale 2\n@", 10000, 300, 10000, 300},  // twice would pass the largest window
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.config);
        fake_window_reset();
        std::remove("prop_config");
        start(c.config);
        EXPECT_EQ(g_fake.client_width, c.client_width);
        EXPECT_EQ(g_fake.client_height, c.client_height);
        EXPECT_EQ(device.screen_width, c.screen_width);
        EXPECT_EQ(device.screen_height, c.screen_height);
        device_stop(&device);
        device = Device{};
    }
}

struct DisplayCase {
    const char* config;
    int32_t display_width, display_height;  // the fake's; 0: not told
    int32_t client_width, client_height;    // asked of the platform
    const char* said;                       // the log's line, or null for none
};

// The scale is lowered to the largest that fits the display the platform tells, and
// only then does the log say so; scale 1 stays, even on a display smaller than it.
TEST_F(WindowView, AScaleTooLargeForTheDisplayIsLoweredAndSaid)
{
    const DisplayCase cases[] = {
        {"scale 3\n@", 1920, 1080, 1920, 900, nullptr},
        {"scale 3\n@", 1919, 1080, 1280, 600, "MAIN: scale 3 does not fit the display, scale 2 taken"},
        {"scale 3\n@", 1920, 899, 1280, 600, "MAIN: scale 3 does not fit the display, scale 2 taken"},
        {"scale 2\n@", 1280, 599, 640, 300, "MAIN: scale 2 does not fit the display, scale 1 taken"},
        {"scale 8\n@", 2560, 1600, 2560, 1200, "MAIN: scale 8 does not fit the display, scale 4 taken"},
        {"width 400\nheight 200\nscale 3\n@", 1000, 700, 800, 400, "MAIN: scale 3 does not fit the display, scale 2 taken"},
        {"scale 3\n@", 0, 0, 1920, 900, nullptr},
        {"", 320, 200, 640, 300, nullptr},
        {"scale 9\n@", 320, 200, 640, 300, nullptr},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(std::string(c.config) + " on " + std::to_string(c.display_width) + " x " +
                     std::to_string(c.display_height));
        fake_window_reset();
        std::remove("prop_config");
        std::remove("log.txt");
        g_fake.display_width = c.display_width;
        g_fake.display_height = c.display_height;
        start(c.config);
        EXPECT_EQ(g_fake.client_width, c.client_width);
        EXPECT_EQ(g_fake.client_height, c.client_height);
        EXPECT_EQ(device.screen_width * g_window.scale, c.client_width);
        const std::string log = read_file("log.txt");
        if (c.said) {
            EXPECT_NE(log.find(std::string(": ") + c.said + "\n"), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("does not fit"), std::string::npos) << log;
        }
        device_stop(&device);
        device = Device{};
    }
}

// "fullscreen 1" puts the window in full screen once, before it is first shown, so that
// it never shows as a window; any other value, or none, leaves it a window.
TEST_F(WindowView, TheFullscreenPropertyTurnsTheWindowBeforeItIsShown)
{
    const std::pair<const char*, int> cases[] = {
        {"", 0}, {"fullscreen 0\n@", 0}, {"fullscreen 1\n@", 1}, {"fullscreen 2\n@", 0},
    };
    for (const auto& [config, fullscreens] : cases) {
        SCOPED_TRACE(config);
        fake_window_reset();
        std::remove("prop_config");
        start(config);
        EXPECT_EQ(g_fake.fullscreens, fullscreens);
        if (fullscreens) {
            EXPECT_EQ(g_fake.shown_before_fullscreen, 0);
        }
        EXPECT_EQ(g_fake.shown, 1);
        device_stop(&device);
        device = Device{};
    }
}

struct RateCase {
    const char* config;
    int32_t refresh_rate;  // the fake display's; 0: not told
    int32_t frame_rate;
};

TEST_F(WindowView, FrameRateFollowsTheRefreshUpToSixtyOrTheFpsProperty)
{
    const RateCase cases[] = {
        {"", 60, 60},          {"", 0, 60},           {"", 144, 60},          {"", 50, 50},
        {"", 30, 30},          {"", 1, 15},           {"fps 15\n@", 60, 15},  {"fps 240\n@", 60, 240},
        {"fps 100\n@", 60, 100}, {"fps 30\n@", 144, 30}, {"fps 14\n@", 60, 60}, {"fps 241\n@", 75, 60},
        {"fps 0\n@", 50, 50},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(std::string(c.config) + " at " + std::to_string(c.refresh_rate) + " Hz");
        fake_window_reset();
        std::remove("prop_config");
        g_fake.refresh_rate = c.refresh_rate;
        start(c.config);
        EXPECT_EQ(g_window.frame_rate, c.frame_rate);
        device_stop(&device);
        device = Device{};
    }
}

// A back end without the entry gives the default rate, whatever the display does.
TEST_F(WindowView, WithoutARefreshEntryTheRateIsTheDefault)
{
    window_ops = &fake_window_ops_required;
    g_fake.refresh_rate = 30;
    start();
    EXPECT_EQ(window_ops_refresh_rate(&fake_window_handle), WINDOW_REFRESH_DEFAULT);
    EXPECT_EQ(g_window.frame_rate, 60);
}

struct VisibilityStep {
    uint32_t message;
    uintptr_t w;
    bool visible;
};

// Minimising and hiding are told apart, so the window is visible only when neither
// holds; WM_SIZE still repaints and WM_SHOWWINDOW goes on to the default handling.
TEST_F(WindowView, VisibilityFollowsSizeAndShowMessages)
{
    start();
    EXPECT_TRUE(window_visible());
    const VisibilityStep steps[] = {
        {WM_SIZE, SIZE_MINIMIZED, false}, {WM_SIZE, SIZE_RESTORED, true},  {WM_SIZE, SIZE_MINIMIZED, false},
        {WM_SIZE, SIZE_MAXIMIZED, true},  {WM_SHOWWINDOW, 0, false},       {WM_SHOWWINDOW, 1, true},
        {WM_SHOWWINDOW, 0, false},        {WM_SIZE, SIZE_MINIMIZED, false}, {WM_SHOWWINDOW, 1, false},
        {WM_SIZE, SIZE_RESTORED, true},   {WM_PAINT, 0, true},
    };
    int step = 0;
    for (const VisibilityStep& s : steps) {
        g_fake.presents.clear();
        g_fake.defaults.clear();
        send(s.message, s.w, window_pack_position(640, 300));
        EXPECT_EQ(window_visible(), s.visible) << "step " << step;
        const bool repaints = s.message == WM_SIZE || s.message == WM_PAINT;
        EXPECT_EQ(g_fake.presents.size(), repaints ? 1u : 0u) << "step " << step;
        EXPECT_EQ(g_fake.defaults.size(), s.message == WM_SHOWWINDOW ? 1u : 0u) << "step " << step;
        ++step;
    }
}

}  // namespace
