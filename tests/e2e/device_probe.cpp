// A small program on the device layer alone, for the end-to-end tests of the window:
// it opens the device like the presentation, fills the screen with a known pattern,
// and runs the main loop's device part, printing every queued event, in order, as
// "event TYPE X,Y bBUTTONS kKEY eEXTRA" and "closed" when the window has gone. With
// PROBE_PRESENT=once in the environment it presents only at start, so that whatever the
// window shows later comes from the repaints of window_proc.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/prop.h"
#include "device/clock.h"
#include "device/device.h"
#include "device/window_ops.h"

static Device probe_device;

static void probe_on_signal(int signal_number)
{
    device_request_close();
    std::signal(signal_number, SIG_DFL);
}

// The pattern the tests expect: red from x, green from y, blue from both.
static void probe_draw()
{
    for (int32_t y = 0; y < probe_device.screen_height; ++y)
        for (int32_t x = 0; x < probe_device.screen_width; ++x)
            probe_device.screen[y * probe_device.screen_width + x] = rgb_pack(x, y, (x + y) / 4);
}

int main()
{
    std::signal(SIGINT, probe_on_signal);
    std::signal(SIGTERM, probe_on_signal);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* present = std::getenv("PROBE_PRESENT");
    const bool present_each_frame = !present || std::strcmp(present, "once") != 0;
    window_ops = &window_platform_ops;
    prop_read("prop_config");
    device_start("Wellnote #1 (2006)", &probe_device);
    probe_draw();
    device_present(&probe_device);
    std::printf("ready\n");
    while (!probe_device.exit_flag) {
        device_pump();
        for (int32_t i = 0; i < probe_device.event_count; ++i) {
            const Event& e = probe_device.event[i];
            std::printf("event %d %d,%d b%d k%d e%d\n", e.type, e.x, e.y, e.buttons, e.key, e.extra);
        }
        probe_device.event_count = 0;
        if (probe_device.exit_flag)
            break;
        if (present_each_frame)
            device_present(&probe_device);
        clock_sleep(5);
    }
    device_stop(&probe_device);
    std::printf("closed\n");
    return 0;
}
