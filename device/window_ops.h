// The operations a window back end supplies: the platform's window class, window,
// message queue, default handling, presentation, message box, tick counter and sleep.
// Each back end (window_sdl.cpp, window_win32.cpp) defines window_platform_ops; the
// platform-neutral device code calls only through window_ops, which tests may point at
// a back end of their own.
#pragma once
#include <cstdint>

#include "device/window.h"

// window_proc's type. It has the C calling convention: a Windows back end registers a
// window procedure of its own (CALLBACK) that passes the four arguments on.
using WindowCallback = intptr_t (*)(void* window, uint32_t message, uintptr_t w, intptr_t l);

struct WindowOps {
    // Registers the window class; every message of its windows goes to the callback.
    void (*register_class)(const char* class_name, uint32_t class_style, WindowCallback callback, void* instance,
                           int icon_resource);
    // Creates a top-level window at screen position (x, y) whose client area is
    // client_width × client_height; the back end works out the outer size. Creation
    // messages (WM_CREATE, WM_SIZE) reach the callback before it returns.
    void* (*create_window)(const char* class_name, const char* title, uint32_t style, int32_t x, int32_t y,
                           int32_t client_width, int32_t client_height, void* instance);
    void (*show_window)(void* window, int32_t show_command);
    // Sends WM_PAINT to the callback at once.
    void (*update_window)(void* window);
    // The drawing context of the window's client area, handed to present.
    void* (*get_dc)(void* window);
    // 1 when a message waits (not taken), else 0.
    int32_t (*peek_message)();
    // Takes the next message: 0 when it is WM_QUIT, else 1.
    int32_t (*get_message)(WindowMessage* message);
    // Translates the message and hands it to its window's callback.
    void (*dispatch_message)(const WindowMessage* message);
    // Queues WM_QUIT behind the waiting messages.
    void (*post_quit)(int32_t exit_code);
    void (*screen_to_client)(void* window, int32_t* x, int32_t* y);
    // The platform's own handling of a message; WM_CLOSE destroys the window, which
    // sends WM_DESTROY to the callback.
    intptr_t (*default_proc)(void* window, uint32_t message, uintptr_t w, intptr_t l);
    void (*begin_paint)(void* window);
    void (*end_paint)(void* window);
    // Draws width × height top-down 32-bit pixels at the client area's top-left corner;
    // bitmap_info describes them as a BITMAPINFO. A null dc draws nothing.
    void (*present)(void* dc, int32_t width, int32_t height, const uint32_t* pixels, const void* bitmap_info);
    void (*message_box)(const char* caption, const char* text);
    uint32_t (*ticks)();
    void (*sleep)(uint32_t milliseconds);
};

extern const WindowOps window_platform_ops;
extern const WindowOps* window_ops;
