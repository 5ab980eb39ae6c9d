#include "app/frame_pool.h"

#include <thread>

#include "app/frame_internal.h"
#include "core/pool.h"
#include "core/prop.h"

// Bands per drawing thread: a thread that wakes late or is interrupted leaves its bands
// to the others instead of holding up the frame.
constexpr int32_t FRAME_BANDS_PER_THREAD = 4;
// A water band starts by building its first height rows and prefetching: not worth it
// for fewer rows. The wrapping mode and the overlay copy and blend rows, so fast that
// waking a thread costs more than a band of fewer pixels takes (640 x 300 is one band).
constexpr int32_t FRAME_BAND_MIN_ROWS = 16;
constexpr int64_t FRAME_COPY_BAND_MIN_PIXELS = int64_t(1) << 17;
// In the browser a thread starts at once only on one of the workers the page made before
// the program (the build's OMBREL_WEB_DRAWING_WORKERS beside the sound feeder's): the
// drawing threads keep within them, so that the feeder still finds its worker.
#if defined(__EMSCRIPTEN__)
constexpr int32_t FRAME_MAX_THREADS = OMBREL_WEB_DRAWING_WORKERS + 1;
#else
constexpr int32_t FRAME_MAX_THREADS = POOL_MAX_WORKERS + 1;
#endif
constexpr int32_t FRAME_MANY_CORES = 4;

static int32_t frame_threads_running = 0;

int32_t frame_threads_default(int32_t cores)
{
    if (cores < FRAME_MANY_CORES)
        return 1;
    return cores - 1 < FRAME_MANY_CORES ? cores - 1 : FRAME_MANY_CORES;
}

int32_t frame_pool_start(int32_t threads)
{
    int32_t wanted = threads > 0 ? threads : frame_threads_default(int32_t(std::thread::hardware_concurrency()));
    wanted = wanted > FRAME_MAX_THREADS ? FRAME_MAX_THREADS : wanted;
    frame_threads_running = 1 + pool_start(wanted - 1);
    return frame_threads_running;
}

void frame_pool_stop()
{
    pool_stop();
    frame_threads_running = 0;
}

int32_t frame_pool_threads()
{
    return frame_threads_running > 0 ? frame_threads_running : frame_pool_start(prop_get(PROP_THREADS));
}

// A job cut into `bands` bands of rows of (nearly) equal height.
struct FrameBands {
    const FrameJob* job;
    int32_t bands;
};

static void frame_draw_band(void* context, int32_t part)
{
    const FrameBands& split = *static_cast<const FrameBands*>(context);
    const FrameJob& job = *split.job;
    const int64_t height = job.view.height;
    const FrameBand band = {int32_t(height * part / split.bands), int32_t(height * (part + 1) / split.bands)};
    switch (job.layer) {
    case FRAME_WATER:
        job.kernels->water(job.view, job.phases, job.page_row, band);
        break;
    case FRAME_WRAP:
        job.kernels->wrap(job.view, job.first_row, job.page_row, band);
        break;
    case FRAME_OVERLAY:
        job.kernels->overlay(job.view, job.page_row, band);
        break;
    }
}

int32_t frame_draw(const FrameJob& job)
{
    FrameBands split = {&job, 1};
    const int32_t pool = job.kernels->whole_frame ? 1 : frame_pool_threads();
    const int32_t threads = job.threads > 0 && job.threads < pool ? job.threads : pool;
    if (threads > 1) {
        const int64_t most = job.layer == FRAME_WATER
                                 ? job.view.height / FRAME_BAND_MIN_ROWS
                                 : int64_t(job.view.width) * job.view.height / FRAME_COPY_BAND_MIN_PIXELS;
        const int32_t bands = threads * FRAME_BANDS_PER_THREAD;
        split.bands = bands < most ? bands : most > 1 ? int32_t(most) : 1;
    }
    if (split.bands == 1) {
        frame_draw_band(&split, 0);
        return 1;
    }
    pool_run(split.bands, frame_draw_band, &split);
    return threads;
}
