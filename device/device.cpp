#include "device/device.h"

#include <cstring>

#include "core/log.h"
#include "core/mem.h"
#include "device/screen.h"
#include "device/window.h"
#include "device/window_ops.h"

void device_start(const char* title, Device* device)
{
    device->started = 0;
    device->exit_flag = 0;
    log_write("MAIN: device start");
    device_open(title, device);
    device->screen_width = g_window.width;
    device->screen_height = g_window.height;
    log_write_int("MAIN: screenX = ", device->screen_width);
    log_write_int("MAIN: screenY = ", device->screen_height);
    log_write("MAIN: creating g_screen");
    const uint32_t screen_bytes =
        static_cast<uint32_t>(device->screen_width) * static_cast<uint32_t>(device->screen_height) * 4;
    device->screen = static_cast<uint32_t*>(mem_alloc(MEM_DYNAMIC, screen_bytes, "g_screen"));
    device->screen_block = device->screen;
    if (device->screen) {
        mem_fill(device->screen, screen_bytes, 0);
    } else {
        // Without a screen nothing may draw or post: every user bounds itself by the size.
        device->screen_width = 0;
        device->screen_height = 0;
    }
    log_write("MAIN: set palette");
    screen_bitmap_info_fill(device->bitmap_info, device->screen_width, device->screen_height);
    device->event_count = 0;
    device->event_dropped = 0;
    const uint32_t queue_bytes = static_cast<uint32_t>(DEVICE_EVENT_QUEUE_SIZE * sizeof(Event));
    device->event = static_cast<Event*>(mem_alloc(MEM_DYNAMIC, queue_bytes, "event queue"));
    device->started = 1;
}

// The pointers are cleared with their blocks, so a stray message after stop finds no
// queue to write and a stray repaint no screen to read.
void device_stop(Device* device)
{
    if (device->event)
        mem_free(device->event);
    device->event = nullptr;
    if (device->screen_block)
        mem_free(device->screen_block);
    device->screen_block = nullptr;
    device->screen = nullptr;
}

void device_screen_follow(Device* device)
{
    if (!device->screen_block || !device->screen)
        return;
    uint32_t* offered = window_ops_screen_pixels(device->dc, device->screen_width, device->screen_height);
    uint32_t* target = offered ? offered : device->screen_block;
    if (target == device->screen)
        return;
    std::memcpy(target, device->screen,
                static_cast<size_t>(device->screen_width) * static_cast<size_t>(device->screen_height) * 4);
    device->screen = target;
}

void device_present(Device* device)
{
    if (!device->screen)
        return;
    device_screen_follow(device);
    window_ops->present(device->dc, device->screen_width, device->screen_height, device->screen, device->bitmap_info);
    device_screen_follow(device);
}

void device_present_changed(Device* device, bool changed)
{
    const auto shows = window_ops->shows_screen;
    if (!changed && shows && shows(device->dc, device->screen_width, device->screen_height))
        return;
    device_present(device);
}
