// How many drawing threads the program's frames take: the calling thread alone while a
// frame drawn on it stays well inside the frame period, all of them once it does not. More
// threads draw a frame sooner but cost more processor time in all (they wait on memory and
// wake from sleep), so they are used only when a frame needs them. compose_frame_if_changed
// asks before each frame it draws and reports how long the frame took.
#pragma once
#include <cstdint>

// A frame drawn on one thread that takes more than this share of the period spreads the next
// frames over all the threads: half of it still leaves room for the rest of the pass. In the
// browser the page's thread also takes the reader's input and lays out and shows the page,
// while the drawing threads' time is off it: there frames spread from an eighth.
#if defined(__EMSCRIPTEN__)
constexpr double FRAME_FIT_SPREAD_SHARE = 1.0 / 8.0;
#else
constexpr double FRAME_FIT_SPREAD_SHARE = 1.0 / 2.0;
#endif
// Spread frames come back to one thread when all the threads' time together, which bounds
// what one thread would take, is under this share: half of the above, so that a frame near
// the bound does not flip between the two.
constexpr double FRAME_FIT_GATHER_SHARE = FRAME_FIT_SPREAD_SHARE / 2.0;
// The first frame of new pictures, whose cost is not known and whose reads find nothing in
// the caches, is spread; the next one tries one thread when that bound is under the spread
// share, so that the try cannot miss its deadline. Spread frames try again so every
// FRAME_FIT_RETRY_FRAMES, as a frame's cost moves with the load of the machine.
constexpr double FRAME_FIT_TRY_SHARE = FRAME_FIT_SPREAD_SHARE;
constexpr int32_t FRAME_FIT_RETRY_FRAMES = 64;

struct FrameFit {
    bool spread = true;
    bool trying = true;          // the next spread frame may try one thread
    int32_t spread_frames = 0;  // spread frames since the last try
};

// The threads for the next frame, 1 or `threads`, after a frame that took `drawn_ms` on
// `used` threads (0 for none drawn), at `rate` frames a second.
int32_t frame_fit_next(FrameFit& fit, double drawn_ms, int32_t used, int32_t threads, int32_t rate);
// New pictures or a new screen: the fit starts again, as at start-up.
void frame_fit_restart(FrameFit& fit);
