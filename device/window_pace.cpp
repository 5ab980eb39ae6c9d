#include "device/window_pace.h"

#include "device/clock.h"
#include "device/window.h"

int32_t window_pace_rate(int32_t fps_property, int32_t refresh_rate)
{
    if (fps_property >= WINDOW_FPS_MIN && fps_property <= WINDOW_FPS_MAX)
        return fps_property;
    if (refresh_rate < WINDOW_FPS_MIN)
        return WINDOW_FPS_MIN;
    return refresh_rate < WINDOW_FPS_DEFAULT_MAX ? refresh_rate : WINDOW_FPS_DEFAULT_MAX;
}

void window_pace_wait()
{
    WindowPace& pace = g_window.pace;
    const int32_t rate = g_window.frame_rate;
    const uint32_t now = clock_ticks();
    if (pace.running) {
        const int32_t frame = pace.frames + 1;
        const uint32_t deadline =
            pace.start + static_cast<uint32_t>(int64_t{frame} * clock_ticks_per_second() / rate);
        const int32_t ahead = static_cast<int32_t>(deadline - now);
        if (ahead >= 0) {
            if (ahead > 0)
                clock_sleep(static_cast<uint32_t>(ahead));
            // A whole second on, the origin moves to the deadline, which is exact there.
            if (frame >= rate) {
                pace.start = deadline;
                pace.frames = 0;
            } else {
                pace.frames = frame;
            }
            return;
        }
    }
    pace.running = 1;
    pace.start = now;
    pace.frames = 0;
}
