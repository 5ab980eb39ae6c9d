#include "device/clock.h"

#include <ctime>

#include "device/window_ops.h"

uint32_t clock_ticks() { return window_ops->ticks(); }

uint32_t clock_ticks_per_second() { return 1000; }

int32_t clock_wall_second()
{
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    return local ? local->tm_sec : 0;
}

void clock_sleep(uint32_t milliseconds) { window_ops->sleep(milliseconds); }
