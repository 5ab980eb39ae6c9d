// The threads the frame draws on: compose_frame and motion_step split the screen into
// bands of rows over the calling thread and the workers of core/pool.h. The program starts
// them at start-up and stops them at shutdown; a frame drawn before any start starts them
// itself, as the `threads` property says.
#pragma once
#include <cstdint>

// Drawing threads for a machine of `cores` processors, when the property leaves it to the
// program: on 4 or more, one fewer than the cores up to 4, so that a core stays free for the
// display server and the sound feeder and no band waits for a core; below 4, 1. The
// browser's threads are the workers its page made before the program, at most 4 in all.
int32_t frame_threads_default(int32_t cores);

// Makes `threads` drawing threads in all, the caller's included (1: the caller alone);
// 0 or less takes the default for this machine. Gives how many draw.
int32_t frame_pool_start(int32_t threads);
// Ends the workers; the next frame starts them again from the property.
void frame_pool_stop();
// The drawing threads, starting them from the `threads` property (unset: the default)
// when no one did.
int32_t frame_pool_threads();
