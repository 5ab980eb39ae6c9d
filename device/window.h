// The window side of the device: opening the window, the key map, and the window
// procedure that turns window messages into the one pending Event. Message codes,
// virtual-key codes and key-state flags carry the values of the Windows platform, so a
// Windows back end passes its messages straight through and other back ends translate.
#pragma once
#include <cstdint>

#include "device/device.h"

// Window messages.
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_XBUTTONDOWN = 0x020B;
constexpr uint32_t WM_XBUTTONUP = 0x020C;
constexpr uint32_t WM_MOUSEHWHEEL = 0x020E;

// Key-state flags of pointer messages.
constexpr uintptr_t MK_LBUTTON = 0x0001;
constexpr uintptr_t MK_RBUTTON = 0x0002;
constexpr uintptr_t MK_SHIFT = 0x0004;
constexpr uintptr_t MK_CONTROL = 0x0008;
constexpr uintptr_t MK_MBUTTON = 0x0010;
constexpr uintptr_t MK_XBUTTON1 = 0x0020;
constexpr uintptr_t MK_XBUTTON2 = 0x0040;

// One wheel notch.
constexpr int32_t WHEEL_DELTA = 120;

// Virtual-key codes. Letters and digits are their upper-case ASCII codes ('A', '0').
enum VirtualKey : uint8_t {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_CLEAR = 12,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_PAUSE = 19,
    VK_CAPITAL = 20,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_SNAPSHOT = 44,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_LWIN = 91,
    VK_RWIN = 92,
    VK_APPS = 93,
    VK_NUMPAD0 = 96,
    VK_MULTIPLY = 106,
    VK_ADD = 107,
    VK_SUBTRACT = 109,
    VK_DECIMAL = 110,
    VK_DIVIDE = 111,
    VK_F1 = 112,
    VK_F8 = 119,
    VK_F9 = 120,
    VK_F10 = 121,
    VK_F12 = 123,
    VK_NUMLOCK = 144,
    VK_SCROLL = 145,
    VK_OEM_1 = 186,
    VK_OEM_PLUS = 187,
    VK_OEM_COMMA = 188,
    VK_OEM_MINUS = 189,
    VK_OEM_PERIOD = 190,
    VK_OEM_2 = 191,
    VK_OEM_3 = 192,
    VK_OEM_4 = 219,
    VK_OEM_5 = 220,
    VK_OEM_6 = 221,
    VK_OEM_7 = 222,
    VK_OEM_102 = 226,
};

// Window class: style CS_HREDRAW | CS_VREDRAW | CS_OWNDC, and the window style WS_SYSMENU
// (title bar, border and close box; no sizing border, no minimise or maximise box).
constexpr uint32_t WINDOW_CLASS_STYLE = 0x23;
constexpr uint32_t WINDOW_STYLE = 0x80000;
constexpr const char* WINDOW_CLASS_NAME = "OmbrelEngine";
constexpr int WINDOW_ICON_RESOURCE = 101;

// One message as the platform queues it.
struct WindowMessage {
    void* window;
    uint32_t message;
    uintptr_t w;
    intptr_t l;
};

// Window state beside the Device, one set per run.
struct WindowState {
    const char* title = "OmbrelEngine_win32";
    int32_t width = 640;
    int32_t height = 300;
    Device* device = nullptr;
    int32_t shift_flag = 0;
    int32_t ctrl_flag = 0;
};
extern WindowState g_window;

// A position packed in a long parameter: x the low 16 bits unsigned, y the high 16 signed.
constexpr intptr_t window_pack_position(int32_t x, int32_t y)
{
    return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                 static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}

int32_t device_open(const char* title, Device* device);
void key_map_init(Device* device);
int32_t window_create(void* instance, void* prev_instance, const char* command_line, int32_t show_command);
intptr_t window_proc(void* window, uint32_t message, uintptr_t w, intptr_t l);
void event_post(int32_t type, int32_t x, int32_t y, int32_t buttons, int32_t key, int32_t extra, Device* device);
