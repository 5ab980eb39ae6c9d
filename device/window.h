// The window side of the device: opening the window, the key map, and the window
// procedure that turns window messages into Events on the device's queue. Message
// codes, virtual-key codes and key-state flags carry the values of the Windows platform,
// so a Windows back end passes its messages straight through and other back ends
// translate.
#pragma once
#include <cstdint>

#include "device/device_types.h"
#include "device/window_messages.h"

// Window class: style CS_HREDRAW | CS_VREDRAW | CS_OWNDC, and the window style WS_SYSMENU
// (title bar, border and close box; no sizing border, no minimise or maximise box).
constexpr uint32_t WINDOW_CLASS_STYLE = 0x23;
constexpr uint32_t WINDOW_STYLE = 0x80000;
constexpr const char* WINDOW_CLASS_NAME = "OmbrelEngine";
constexpr int WINDOW_ICON_RESOURCE = 101;
// Largest client width or height taken from the properties: 16384 × 16384 pixels of
// 4 bytes is the largest square screen a 32-bit byte count holds.
constexpr int32_t WINDOW_SIZE_MAX = 16384;

// One message as the platform queues it.
struct WindowMessage {
    void* window;
    uint32_t message;
    uintptr_t w;
    intptr_t l;
};

// The main loop's frame schedule (device/window_pace.h): the deadline of frame n after
// the origin is start + n × 1000 / frame_rate milliseconds.
struct WindowPace {
    int32_t running = 0;  // 0 until the first frame has set the origin
    uint32_t start = 0;   // tick of the origin, moved on by a second at every frame_rate frames
    int32_t frames = 0;   // frames since the origin
};

// Window state beside the Device, one set per run.
struct WindowState {
    const char* title = "OmbrelEngine_win32";
    int32_t width = 640;  // the client area the presentation sees, in screen pixels
    int32_t height = 300;
    int32_t scale = 1;          // window pixels a screen pixel, set as the window is created
    int32_t frame_rate = 60;    // frames a second of the main loop, set once the window exists
    Device* device = nullptr;
    void* handle = nullptr;  // the window, from creation until it is destroyed
    int32_t opened = 0;      // set once a window has been created: the run could be shown
    int32_t shift_flag = 0;
    int32_t ctrl_flag = 0;
    int32_t minimised = 0;  // set by WM_SIZE SIZE_MINIMIZED, cleared by any other WM_SIZE
    int32_t hidden = 0;     // set by WM_SHOWWINDOW FALSE, cleared by WM_SHOWWINDOW TRUE
    WindowPace pace;
};
extern WindowState g_window;

// False while the window is minimised or hidden: nothing it would show is worth drawing.
bool window_visible();

// A position packed in a long parameter: x the low 16 bits unsigned, y the high 16 signed.
constexpr intptr_t window_pack_position(int32_t x, int32_t y)
{
    return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                 static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}

// The long parameter of a key message: repeat count 1, the previous-state bit (30) for a
// repeat or a release, the transition bit (31) for a release.
constexpr intptr_t window_key_bits(bool down, bool repeat)
{
    uint32_t bits = 1;
    if (!down || repeat)
        bits |= 1u << 30;
    if (!down)
        bits |= 1u << 31;
    return static_cast<intptr_t>(bits);
}

int32_t device_open(const char* title, Device* device);
void key_map_init(Device* device);
int32_t window_create(void* instance, void* prev_instance, const char* command_line, int32_t show_command);
intptr_t window_proc(void* window, uint32_t message, uintptr_t w, intptr_t l);
// Appends an input to the device's queue. A position outside the screen is dropped, and
// so is everything before device start (no screen size) and after device stop (no
// queue); a move right behind a move of the same button takes its place.
void event_post(int32_t type, int32_t x, int32_t y, int32_t buttons, int32_t key, int32_t extra, Device* device);
