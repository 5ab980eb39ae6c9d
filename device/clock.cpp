#include "device/clock.h"

#include "device/window_ops.h"

uint32_t clock_ticks() { return window_ops->ticks(); }

uint32_t clock_ticks_per_second() { return 1000; }

void clock_sleep(uint32_t milliseconds) { window_ops->sleep(milliseconds); }
