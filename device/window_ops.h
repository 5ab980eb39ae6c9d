// The operations a window back end supplies (window class, window, message queue, default
// handling, the window's own pixels, presentation, message box, refresh rate, clock),
// filled by name in window_platform_ops by window_sdl.cpp, window_win32.cpp or
// window_web.cpp. Device code calls through window_ops, which tests may point at a back
// end of their own; an empty entry's default is applied below.
#pragma once
#include <cstdint>

#include "device/window.h"

// window_proc's type. It has the C calling convention: a Windows back end registers a
// window procedure of its own (CALLBACK) that passes the four arguments on.
using WindowCallback = intptr_t (*)(void* window, uint32_t message, uintptr_t w, intptr_t l);

// The client area the presentation sees is always the screen's size: a back end that
// shows the screen enlarged maps every pointer position back to the screen pixel under
// it (window_scale_to_screen) before window_proc is given the message, and keeps its
// own keys (full screen) from it.
struct WindowOps {
    // Required. Registers the window class; every message of its windows goes to the
    // callback. The first call a back end gets: it starts its platform here.
    void (*register_class)(const char* class_name, uint32_t class_style, WindowCallback callback, void* instance,
                           int icon_resource);
    // Required. Creates a top-level window at screen position (x, y) whose client area is
    // client_width × client_height; the back end works out the outer size. Creation
    // messages (WM_CREATE, WM_SIZE) reach the callback before it returns. Null on failure.
    void* (*create_window)(const char* class_name, const char* title, uint32_t style, int32_t x, int32_t y,
                           int32_t client_width, int32_t client_height, void* instance);
    // Empty: nothing to do, the window is visible once created.
    void (*show_window)(void* window, int32_t show_command) = nullptr;
    // Puts the window, created and not yet shown, in full screen as the full-screen keys
    // do (the "fullscreen" property). Empty: the platform has none, it stays a window.
    void (*enter_fullscreen)(void* window) = nullptr;
    // The part of the display that a new window may cover, in window pixels (the desktop
    // less its task bars): false when the platform does not tell. Asked after
    // register_class, before the window is created. Empty: not told.
    bool (*display_area)(int32_t* width, int32_t* height) = nullptr;
    // Has WM_PAINT handled at once. Empty: window_proc is given WM_PAINT directly.
    void (*update_window)(void* window) = nullptr;
    // The drawing context of the window's client area, handed to present. Empty: the
    // window itself.
    void* (*get_dc)(void* window) = nullptr;
    // Required. 1 when a message waits (not taken), else 0.
    int32_t (*peek_message)();
    // Required. Takes the next message: 0 when it is WM_QUIT, else 1.
    int32_t (*get_message)(WindowMessage* message);
    // Required. Translates the message and hands it to its window's callback.
    void (*dispatch_message)(const WindowMessage* message);
    // Required. Queues WM_QUIT behind the waiting messages.
    void (*post_quit)(int32_t exit_code);
    // Turns a desktop position into a client position, in screen pixels as the pointer
    // messages carry them. Empty: the two are the same, the client area lies at the
    // desktop's origin.
    void (*screen_to_client)(void* window, int32_t* x, int32_t* y) = nullptr;
    // Required. The platform's own handling of a message; WM_CLOSE destroys the window,
    // which sends WM_DESTROY to the callback.
    intptr_t (*default_proc)(void* window, uint32_t message, uintptr_t w, intptr_t l);
    // Bracket a repaint. Empty: nothing to do.
    void (*begin_paint)(void* window) = nullptr;
    void (*end_paint)(void* window) = nullptr;
    // The window's own pixels, for frames drawn straight into them: width × height top-down
    // 32-bit XRGB pixels of stride width that present shows with no copy when it is handed
    // these same pixels. Null when the window has none to offer as such (another format or
    // pitch, an enlarged picture, no surface yet). The back end keeps pixels it offered
    // alive until it has answered something else and present has been called since: it
    // answers null as soon as they are due to go (a size change), so that the device
    // moves the frames off them first; when the window goes, it sends WM_DESTROY before it
    // frees them and answers null from then on. Empty: nothing offered, frames are drawn
    // into the device's own screen.
    uint32_t* (*screen_pixels)(void* dc, int32_t width, int32_t height) = nullptr;
    // Required. Draws width × height top-down 32-bit pixels, bitmap_info describing them
    // as a BITMAPINFO, at the largest whole scale that fits the client area, centred on
    // black (window_scale_picture): pixel for pixel at its top-left corner when the client
    // area has the screen's size. A null dc draws nothing.
    void (*present)(void* dc, int32_t width, int32_t height, const uint32_t* pixels, const void* bitmap_info);
    // True while the window still shows, whole, the last screen present drew at this size,
    // so that a screen unchanged since need not be drawn again (a canvas keeps what it was
    // given). Empty: never, and every frame is drawn.
    bool (*shows_screen)(void* dc, int32_t width, int32_t height) = nullptr;
    // The platform's message box, installed as the program's box (core/message_box.h)
    // when the window is created. Empty: the line goes to standard error.
    void (*message_box)(const char* caption, const char* text) = nullptr;
    // The refresh rate of the display the window is on, in frames a second; 0 when the
    // platform does not tell. Empty, or 0: WINDOW_REFRESH_DEFAULT.
    int32_t (*refresh_rate)(void* window) = nullptr;
    // Required. The millisecond tick counter and a millisecond sleep.
    uint32_t (*ticks)();
    void (*sleep)(uint32_t milliseconds);
};

// True when every required entry is set; each back end asserts it of its table.
constexpr bool window_ops_complete(const WindowOps& ops)
{
    return ops.register_class && ops.create_window && ops.peek_message && ops.get_message && ops.dispatch_message &&
           ops.post_quit && ops.default_proc && ops.present && ops.ticks && ops.sleep;
}

constexpr int32_t WINDOW_REFRESH_DEFAULT = 60;

extern const WindowOps window_platform_ops;
// Null until the run (program_begin) points it at window_platform_ops, or a test at a back
// end of its own: code that never opens a window (the tools) links no back end.
extern const WindowOps* window_ops;

// The entries that may be empty, each with its default applied.
void window_ops_show(void* window, int32_t show_command);
void window_ops_enter_fullscreen(void* window);
bool window_ops_display_area(int32_t* width, int32_t* height);
void window_ops_update(void* window);
void* window_ops_get_dc(void* window);
void window_ops_screen_to_client(void* window, int32_t* x, int32_t* y);
void window_ops_begin_paint(void* window);
void window_ops_end_paint(void* window);
int32_t window_ops_refresh_rate(void* window);
uint32_t* window_ops_screen_pixels(void* dc, int32_t width, int32_t height);
