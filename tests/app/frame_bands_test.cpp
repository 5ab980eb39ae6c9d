// The frame drawn in bands: the kernels given bands of any height give the whole frame,
// and the `threads` property sets how many threads draw. frame_test.cpp holds the paths
// agreeing on every picture and thread count.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "app/frame.h"
#include "app/frame_internal.h"
#include "app/frame_pool.h"
#include "core/pool.h"
#include "core/prop.h"
#include "frame_scene.h"

namespace {

using FrameBandsTest = FrameSceneTest;

// The kernels alone, given bands of every kind of height: one row, a few rows, rows
// that are no multiple of anything, one band holding the screen's first or last row.
TEST_F(FrameBandsTest, BandsOfAnyHeightGiveTheWholeFrame)
{
    std::mt19937 random(7);
    const Screen screen = {301, 67};
    const std::vector<std::vector<int32_t>> cuts = {{0, 67},
                                                    {0, 1, 2, 3, 66, 67},
                                                    {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 67},
                                                    {0, 2, 33, 34, 65, 67}};
    std::vector<int32_t> every_row;
    for (int32_t y = 0; y <= screen.height; ++y)
        every_row.push_back(y);
    for (WaterKind water : WATER_KINDS)
        for (int32_t water_mode : {1, 0}) {
            SCOPED_TRACE(picture_names(water_mode, water, BACK_TALL_OR_WIDE));
            g_show = scene(screen, water_mode, water, BACK_TALL_OR_WIDE, random);
            FrameView view;
            ASSERT_TRUE(frame_view(view));
            const WaterPhases phases = frame_water_phases();
            const int32_t first_row = frame_wrap_first_row(view);
            const int32_t page_row = int32_t(random() % 20);
            const auto draw_all = [&](const FrameKernels& kernels, const std::vector<int32_t>& cut) {
                std::fill(screen_.begin(), screen_.end(), 0x5A5A5A5Au);
                for (size_t i = 0; i + 1 < cut.size(); ++i) {
                    const FrameBand band = {cut[i], cut[i + 1]};
                    water_mode == 1 ? kernels.water(view, phases, page_row, band)
                                    : kernels.wrap(view, first_row, page_row, band);
                }
                return screen_;
            };
            frame_select_path(FRAME_REFERENCE);
            const std::vector<uint32_t> reference = draw_all(frame_kernels(), {0, screen.height});
            for (FramePath path : {FRAME_FUSED, FRAME_VECTOR}) {
                if (frame_select_path(path) != path)
                    continue;
                for (SceneColumns columns : SCENE_COLUMNS) {
                    SCOPED_TRACE(SCENE_COLUMNS_NAMES[columns]);
                    g_show.water_columns = columns != COLUMNS_NONE ? columns_ : nullptr;
                    g_show.columns_every_steep_row = columns == COLUMNS_EVERY_STEEP_ROW;
                    ASSERT_TRUE(frame_view(view));
                    for (const std::vector<int32_t>& cut : cuts)
                        ASSERT_EQ(draw_all(frame_kernels(), cut), reference)
                            << path_name(path) << ", " << cut.size() - 1 << " bands";
                    ASSERT_EQ(draw_all(frame_kernels(), every_row), reference)
                        << path_name(path) << ", one row each";
                }
                g_show.water_columns = nullptr;
            }
        }
}

// Where no one started the threads, the first frame starts them from the property: 1 is
// the main thread alone, unset is the machine's default.
TEST_F(FrameBandsTest, ThreadsPropertySetsTheDrawingThreads)
{
    std::mt19937 random(5);
    const int32_t default_threads = frame_threads_default(int32_t(std::thread::hardware_concurrency()));
    const struct {
        int32_t property, threads;
    } cases[] = {{1, 1}, {-1, default_threads}, {3, 3}, {0, default_threads}, {2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "threads " << c.property);
        frame_pool_stop();
        prop_set(PROP_THREADS, c.property);
        g_show = scene({64, 48}, 1, WATER_NOISE, BACK_SCREEN, random);
        compose_frame();
        EXPECT_EQ(pool_workers(), c.threads - 1);
        EXPECT_EQ(frame_pool_threads(), c.threads);
    }
}

}  // namespace
