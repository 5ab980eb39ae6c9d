// Frame pacing of the main loop: the frames follow the display's refresh, at most 60 a
// second unless the "fps" property chooses a rate, and after each frame the loop sleeps
// until that frame's deadline. The deadlines lie on an even grid, so the rate holds on
// average whatever each sleep really took; a frame that ends past its deadline starts
// the grid again from its end, so the frames after it do not rush to catch up.
#pragma once
#include <cstdint>

constexpr int32_t WINDOW_FPS_MIN = 15;
constexpr int32_t WINDOW_FPS_MAX = 240;
// The most frames a second the refresh alone gives.
constexpr int32_t WINDOW_FPS_DEFAULT_MAX = 60;

// The frame rate: the "fps" property when it is 15 to 240, else the display's refresh
// rate kept within 15 to 60.
int32_t window_pace_rate(int32_t fps_property, int32_t refresh_rate);

// Sleeps until the deadline of the frame just ended (g_window.pace, at
// g_window.frame_rate); returns at once when it is already past. Called by the main loop
// once a pass.
void window_pace_wait();
