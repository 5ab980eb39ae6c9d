// A window back end driven by hand: it records what the device code asks of the
// platform, queues the messages a test puts in, and answers like the platform where the
// device code depends on it (closing destroys the window and sends WM_DESTROY).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "device/window_ops.h"

struct FakePresent {
    void* dc;
    int32_t width;
    int32_t height;
    const uint32_t* pixels;
    const void* bitmap_info;
    std::vector<uint32_t> picture;  // the pixels as they were when presented
};

struct FakeWindow {
    // What the device code did.
    std::string class_name;
    uint32_t class_style = 0;
    WindowCallback callback = nullptr;
    int icon_resource = 0;
    std::string title;
    uint32_t style = 0;
    int32_t x = -1, y = -1, client_width = 0, client_height = 0;
    int shown = 0;
    int32_t show_command = -1;
    int fullscreens = 0;                 // enter_fullscreen calls
    int shown_before_fullscreen = -1;    // shown as the last of them came
    int begin_paints = 0;
    int end_paints = 0;
    std::vector<FakePresent> presents;
    std::vector<WindowMessage> defaults;  // messages handed to the default handling
    std::vector<std::string> message_boxes;
    int quits_posted = 0;
    int32_t quit_code = -1;
    uint32_t slept = 0;
    std::vector<uint32_t> sleeps;  // each sleep's length, in order
    // How the platform answers.
    bool create_fails = false;
    int32_t window_left = 0;  // screen position of the client area
    int32_t window_top = 0;
    intptr_t default_result = 0;
    int32_t refresh_rate = 0;  // 0: the platform does not tell
    int32_t display_width = 0;  // the area a window may take; 0: the platform does not tell
    int32_t display_height = 0;
    // The window's own pixels offered for the frames, screen-sized; null: none offered.
    // Nothing is offered once the window is destroyed.
    uint32_t* surface = nullptr;
    // The window keeps showing the last screen presented (shows_screen), as a canvas does;
    // left false, every screen is drawn again.
    bool keeps_screen = false;
    uint32_t ticks = 0;
    // A sleep moves ticks on by its length and this much more, as a platform's sleep
    // that ends late; left false, sleeps only add to slept.
    bool sleep_moves_ticks = false;
    uint32_t oversleep = 0;
    std::vector<WindowMessage> queue;
    bool destroyed = false;
};

extern FakeWindow g_fake;
extern const WindowOps fake_window_ops;
// The same with every entry that may be empty left empty.
extern const WindowOps fake_window_ops_required;
// The handle fake windows carry.
extern int fake_window_handle;

// Starts over: a fresh FakeWindow, the window state of program start, and window_ops
// pointing at the fake.
void fake_window_reset();
