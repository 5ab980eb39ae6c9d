// The program's choice of drawing threads: all of them for the first frame of new
// pictures, then one while its frames stay well inside the period, all of them once a
// frame on one thread does not, and back when all the threads' time together would fit one
// thread with room to spare, or on a try now and then that cannot miss its deadline.
#include <gtest/gtest.h>

#include "app/frame_fit.h"

namespace {

struct FitStep {
    double drawn_ms;
    int32_t used;
    int32_t threads;
    int32_t rate;
    int32_t expected;
    int32_t times = 1;  // the step repeated
};

struct FitCase {
    const char* name;
    std::vector<FitStep> steps;
};

// At 60 frames a second a frame on one thread spreads past 8.33 ms, four threads gather
// again below 4.17 ms in all (1.04 ms each), and a try of one thread needs under 8.33 ms in
// all: the second frame of new pictures, and every 64th spread frame. Those are the
// desktop's bounds, at half the period; the browser's, at a share of its own, take the
// times scaled by it (the browser runs these tests too).
constexpr double MS = FRAME_FIT_SPREAD_SHARE / 0.5;
const FitCase FIT_CASES[] = {
    {"NewPicturesStartOnAllThreads", {{0, 0, 4, 60, 4}}},
    {"AQuickFirstFrameTriesOneThreadAndStays", {{1.9 * MS, 4, 4, 60, 1}, {8.3 * MS, 1, 4, 60, 1}}},
    {"AFailedTrySpreadsAgain", {{1.9 * MS, 4, 4, 60, 1}, {8.5 * MS, 1, 4, 60, 4}, {1.9 * MS, 4, 4, 60, 4}}},
    {"ASlowFirstFrameStaysSpread", {{2.2 * MS, 4, 4, 60, 4}, {1.6 * MS, 4, 4, 60, 4}}},
    {"QuickSpreadFramesGatherAgain",
     {{2.2 * MS, 4, 4, 60, 4}, {1.0 * MS, 4, 4, 60, 1}, {2.0 * MS, 1, 4, 60, 1}}},
    {"AFrameOnFewerThreadsCountsThoseOnly", {{2.2 * MS, 4, 4, 60, 4}, {2.0 * MS, 2, 4, 60, 1}}},
    {"SpreadFramesTryOneThreadNowAndThen",
     {{2.2 * MS, 4, 4, 60, 4}, {1.6 * MS, 4, 4, 60, 4, 63}, {1.6 * MS, 4, 4, 60, 1}}},
    {"ATooSlowRetryStaysSpread",
     {{2.2 * MS, 4, 4, 60, 4}, {2.2 * MS, 4, 4, 60, 4, 64}, {1.6 * MS, 4, 4, 60, 4}}},
    {"AFasterRateSpreadsSooner", {{0.5 * MS, 4, 4, 60, 1}, {3.6 * MS, 1, 4, 144, 4}}},
    {"OneThreadAloneIsNeverSpread", {{20.0 * MS, 1, 1, 60, 1}}},
    {"WithoutARateAllThreadsDraw", {{0.1 * MS, 1, 3, 0, 3}}},
};

class FrameFitTest : public testing::TestWithParam<FitCase> {};

TEST_P(FrameFitTest, ThreadsFollowTheFramesTimes)
{
    FrameFit fit;
    // A fit that ran on before starts again as new.
    frame_fit_next(fit, 0.1, 4, 4, 60);
    frame_fit_restart(fit);
    int32_t index = 0;
    for (const FitStep& step : GetParam().steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++);
        for (int32_t time = 0; time < step.times; ++time)
            ASSERT_EQ(frame_fit_next(fit, step.drawn_ms, step.used, step.threads, step.rate), step.expected)
                << "time " << time;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, FrameFitTest, testing::ValuesIn(FIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
