/*
 * Keeps the choice between one thread and all of them in the caller's FrameFit, updated from the
 * last frame's time; used 0 leaves it unchanged.
 */
#include "app/frame_fit.h"

int32_t frame_fit_next(FrameFit& fit, double drawn_ms, int32_t used, int32_t threads, int32_t rate)
{
    if (threads <= 1 || rate <= 0)
        return threads > 1 ? threads : 1;
    const double period_ms = 1000.0 / rate;
    if (used == 1 && drawn_ms > period_ms * FRAME_FIT_SPREAD_SHARE) {
        fit.spread = true;
    } else if (used > 1) {
        const bool trying = fit.trying || ++fit.spread_frames >= FRAME_FIT_RETRY_FRAMES;
        // Outside the browser at 60 frames a second, 2 ms on 4 threads gives 8 ms: under a try's
        // 8.33 ms, not the usual 4.17.
        const double one_thread_at_most = drawn_ms * used;
        if (one_thread_at_most < period_ms * (trying ? FRAME_FIT_TRY_SHARE : FRAME_FIT_GATHER_SHARE))
            fit.spread = false;
        if (trying) {
            fit.trying = false;
            fit.spread_frames = 0;
        }
    }
    return fit.spread ? threads : 1;
}

void frame_fit_restart(FrameFit& fit) { fit = {}; }
