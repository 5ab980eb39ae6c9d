#include <algorithm>

#include "device/device.h"
#include "device/window.h"
#include "device/window_ops.h"

// A full queue makes room for one more input: it drops its oldest pointer move, the
// input that matters least (a drag goes by its latest position), or its oldest input
// when it holds no move. The others keep their order.
static void event_queue_drop(Device* device)
{
    Event* queue = device->event;
    const int32_t count = device->event_count;
    int32_t victim = 0;
    while (victim < count && queue[victim].type != EVENT_MOUSE_MOVE)
        ++victim;
    if (victim == count)
        victim = 0;
    std::copy(queue + victim + 1, queue + count, queue + victim);
    device->event_count = count - 1;
    ++device->event_dropped;
}

void event_post(int32_t type, int32_t x, int32_t y, int32_t buttons, int32_t key, int32_t extra, Device* device)
{
    if (x >= device->screen_width || y >= device->screen_height || x < 0 || y < 0)
        return;
    // The queue exists only between device start and device stop.
    Event* queue = device->event;
    if (!queue)
        return;
    const Event event{type, x, y, buttons, key, extra};
    // Merging moves loses nothing: a drag goes by the latest position alone.
    const int32_t count = device->event_count;
    if (type == EVENT_MOUSE_MOVE && count > 0 && queue[count - 1].type == EVENT_MOUSE_MOVE &&
        queue[count - 1].buttons == buttons) {
        queue[count - 1] = event;
        return;
    }
    if (count == DEVICE_EVENT_QUEUE_SIZE)
        event_queue_drop(device);
    queue[device->event_count++] = event;
}

static int32_t window_position_x(intptr_t l) { return static_cast<uint16_t>(l & 0xFFFF); }
static int32_t window_position_y(intptr_t l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }

static void window_key(Device* device, uint32_t message, uintptr_t w)
{
    const bool down = message == WM_KEYDOWN;
    if (w == VK_SHIFT)
        g_window.shift_flag = down ? KEY_SHIFT : 0;
    else if (w == VK_CONTROL)
        g_window.ctrl_flag = down ? KEY_CTRL : 0;
    const int32_t modifiers = g_window.ctrl_flag | g_window.shift_flag;
    // The platform sends only codes 0 to 255; anything else has no entry.
    const int32_t code = w < 256 ? device->key_map[w] : 0;
    if (code == 0)
        return;
    // Position (0, 0): before device start the screen has no size and event_post drops it.
    event_post(down ? EVENT_KEY_DOWN : EVENT_KEY_UP, 0, 0, 0, code | modifiers, EVENT_EXTRA, device);
}

// Moves post only while exactly one button is held and no modifier key.
static void window_mouse_move(Device* device, uintptr_t w, intptr_t l)
{
    int32_t buttons;
    if (w == MK_LBUTTON)
        buttons = BUTTON_LEFT;
    else if (w == MK_RBUTTON)
        buttons = BUTTON_RIGHT;
    else if (w == MK_MBUTTON)
        buttons = BUTTON_MIDDLE;
    else
        return;
    event_post(EVENT_MOUSE_MOVE, window_position_x(l), window_position_y(l), buttons, 0, EVENT_EXTRA, device);
}

static void window_button(Device* device, int32_t type, int32_t buttons, intptr_t l)
{
    event_post(type, window_position_x(l), window_position_y(l), buttons, 0, EVENT_EXTRA, device);
}

// The wheel message carries a screen position; a pointer left of or above the client
// area is pulled onto its edge, one right of or below it gives nothing.
static void window_wheel(void* window, Device* device, uintptr_t w, intptr_t l)
{
    int32_t x = window_position_x(l);
    int32_t y = window_position_y(l);
    window_ops_screen_to_client(window, &x, &y);
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    if (x >= device->screen_width || y >= device->screen_height)
        return;
    const int32_t turn = static_cast<int16_t>((w >> 16) & 0xFFFF);
    const int32_t buttons = turn > 0 ? BUTTON_SCROLL_UP : turn < 0 ? BUTTON_SCROLL_DOWN : 0;
    event_post(EVENT_BUTTON_DOWN, x, y, buttons, 0, EVENT_EXTRA, device);
}

intptr_t window_proc(void* window, uint32_t message, uintptr_t w, intptr_t l)
{
    Device* device = g_window.device;
    if (!device)
        return window_ops->default_proc(window, message, w, l);
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        // The window's pixels go with it: the screen moves back to the device's own.
        device_screen_follow(device);
        device->exit_flag = 1;
        g_window.handle = nullptr;
        window_ops->post_quit(0);
        return 0;
    case WM_SHOWWINDOW:
        g_window.hidden = w == 0;
        break;
    case WM_SIZE:
        g_window.minimised = w == SIZE_MINIMIZED;
        [[fallthrough]];
    case WM_PAINT:
        window_ops_begin_paint(window);
        device_present(device);
        window_ops_end_paint(window);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        window_key(device, message, w);
        break;
    case WM_MOUSEMOVE:
        window_mouse_move(device, w, l);
        break;
    case WM_LBUTTONDOWN:
        window_button(device, EVENT_BUTTON_DOWN, BUTTON_LEFT, l);
        break;
    case WM_LBUTTONUP:
        window_button(device, EVENT_BUTTON_UP, BUTTON_LEFT, l);
        break;
    case WM_RBUTTONDOWN:
        window_button(device, EVENT_BUTTON_DOWN, BUTTON_RIGHT, l);
        break;
    case WM_RBUTTONUP:
        window_button(device, EVENT_BUTTON_UP, BUTTON_RIGHT, l);
        break;
    case WM_MBUTTONDOWN:
        window_button(device, EVENT_BUTTON_DOWN, BUTTON_MIDDLE, l);
        break;
    case WM_MBUTTONUP:
        window_button(device, EVENT_BUTTON_UP, BUTTON_MIDDLE, l);
        break;
    case WM_MOUSEWHEEL:
        window_wheel(window, device, w, l);
        break;
    default:
        break;
    }
    return window_ops->default_proc(window, message, w, l);
}
