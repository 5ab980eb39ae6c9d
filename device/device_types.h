// The device's ground types: the Device record and its Events, the window, screen and
// input queue that the presentation sees, and the screen pixel's packing. Key codes, event
// types and button flags are the engine's own; every platform back end fills these same
// fields. The window layer, the pictures and the program include this; device.h adds the
// device's top functions.
#pragma once
#include <cstdint>

struct Event {
    int32_t type;
    int32_t x;
    int32_t y;
    int32_t buttons;
    int32_t key;
    int32_t extra;  // always 1023
};

enum EventType : int32_t {
    EVENT_BUTTON_DOWN = 8,
    EVENT_BUTTON_UP = 9,
    EVENT_KEY_DOWN = 10,
    EVENT_KEY_UP = 11,
    EVENT_MOUSE_MOVE = 12,
};

enum ButtonFlag : int32_t {
    BUTTON_LEFT = 1,
    BUTTON_MIDDLE = 2,
    BUTTON_RIGHT = 4,
    BUTTON_SCROLL_UP = 8,
    BUTTON_SCROLL_DOWN = 16,
};

constexpr int32_t EVENT_EXTRA = 1023;

enum KeyCode : int32_t {
    KEY_ESCAPE = 27,
    KEY_F1 = 256,
    KEY_F2 = 257,
    KEY_F3 = 258,
    KEY_F4 = 259,
    KEY_F5 = 260,
    KEY_F6 = 261,
    KEY_F7 = 262,
    KEY_F8 = 263,
    KEY_UP = 264,
    KEY_DOWN = 265,
    KEY_LEFT = 266,
    KEY_RIGHT = 267,
    KEY_INSERT = 268,
    KEY_DELETE = 269,
    KEY_HOME = 270,
    KEY_END = 271,
    KEY_PAGEUP = 272,
    KEY_PAGEDOWN = 273,
    KEY_CAPS = 274,
    KEY_SHIFT = 512,
    KEY_CTRL = 1024,
};

constexpr int DEVICE_BITMAP_INFO_SIZE = 8192;
// Inputs the queue holds between two passes of the main loop.
constexpr int32_t DEVICE_EVENT_QUEUE_SIZE = 256;

struct Device {
    // The queue: event[0] is the oldest input not yet handled, event[event_count - 1] the
    // newest. The window procedure appends (event_post), the main loop handles them all
    // in order and sets event_count to 0. A block of DEVICE_EVENT_QUEUE_SIZE Events from
    // device start to device stop, null outside.
    int32_t event_count;
    Event* event;
    int32_t event_dropped;  // inputs a full queue has dropped since device start
    int32_t screen_width;
    int32_t screen_height;
    // The pixels frames are drawn into: the window's own when the back end offers them
    // (window_ops screen_pixels), else screen_block. device_present moves it, carrying the
    // picture over; users read it afresh, never keep it.
    uint32_t* screen;
    // The device's own screen, "g_screen" of the tracked memory, from device start to
    // device stop.
    uint32_t* screen_block;
    int32_t started;
    int32_t exit_flag;
    uint16_t key_map[256];
    void* dc;
    uint8_t bitmap_info[DEVICE_BITMAP_INFO_SIZE];
    void* instance;
    void* prev_instance;
    const char* command_line;
    int32_t show_command;
};

// The screen pixel 0xFF000000 | red << 16 | green << 8 | blue, each taken as its low 8 bits.
uint32_t rgb_pack(int32_t red, int32_t green, int32_t blue);
