#include "app/frame_fit.h"

int32_t frame_fit_next(FrameFit& fit, double drawn_ms, int32_t used, int32_t threads, int32_t rate)
{
    if (threads <= 1 || rate <= 0) {
        fit.spread = threads > 1;
        return fit.spread ? threads : 1;
    }
    const double period_ms = 1000.0 / rate;
    if (used == 1 && drawn_ms > period_ms * FRAME_FIT_SPREAD_SHARE)
        fit.spread = true;
    else if (used > 1 && drawn_ms * used < period_ms * FRAME_FIT_GATHER_SHARE)
        fit.spread = false;
    return fit.spread ? threads : 1;
}
