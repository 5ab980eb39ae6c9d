// The clock: a millisecond tick counter (unsigned 32-bit, wraps after 2^32 ms; the 32-bit
// difference of two readings is the time between them), its rate, and a millisecond
// sleep.
#pragma once
#include <cstdint>

uint32_t clock_ticks();
uint32_t clock_ticks_per_second();
void clock_sleep(uint32_t milliseconds);
