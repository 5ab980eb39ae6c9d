// rgb_pack and the clock.
#include <gtest/gtest.h>

#include "device/clock.h"
#include "device/device.h"
#include "device/window_ops.h"
#include "window_fake.h"

namespace {

struct PackCase {
    int32_t red, green, blue;
    uint32_t pixel;
};

TEST(RgbPack, PacksTheLowEightBitsOfEach)
{
    const PackCase cases[] = {
        {1, 2, 3, 0xFF010203},      {0, 0, 0, 0xFF000000},     {255, 255, 255, 0xFFFFFFFF},
        {0x1FF, 0, 0, 0xFFFF0000},  {0, 0x100, 0, 0xFF000000}, {-1, 0, 0, 0xFFFF0000},
        {0x12, 0x34, 0x56, 0xFF123456}, {0, 0, 0x3FF, 0xFF0000FF},
    };
    for (const PackCase& c : cases)
        EXPECT_EQ(rgb_pack(c.red, c.green, c.blue), c.pixel) << c.red << " " << c.green << " " << c.blue;
}

TEST(Clock, TicksAndSleepGoToTheBackEnd)
{
    fake_window_reset();
    g_fake.ticks = 0xFFFFFFF0u;
    EXPECT_EQ(clock_ticks(), 0xFFFFFFF0u);
    clock_sleep(5);
    EXPECT_EQ(g_fake.slept, 5u);
    window_ops = &window_platform_ops;
}

TEST(Clock, PlatformTicksAdvanceWithSleep)
{
    window_ops = &window_platform_ops;
    EXPECT_EQ(clock_ticks_per_second(), 1000u);
    const uint32_t before = clock_ticks();
    clock_sleep(30);
    const uint32_t elapsed = clock_ticks() - before;
    EXPECT_GE(elapsed, 30u);
    EXPECT_LT(elapsed, 5000u);
}

}  // namespace
