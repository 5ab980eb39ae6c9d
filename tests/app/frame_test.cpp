// Frame composition: the overlay, the clamp, the motion step, both background layers,
// missing layers, a taller water background cut to the screen, each on every path; and
// the paths agreeing byte for byte on every water picture, screen size and thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/frame_columns.h"
#include "app/frame_internal.h"
#include "app/show.h"
#include "app/show_fit.h"
#include "frame_scene.h"
#include "show_fixture.h"

namespace {

class FrameTest : public ShowTest, public testing::WithParamInterface<FramePath> {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        if (frame_select_path(GetParam()) != GetParam())
            GTEST_SKIP() << "this build or processor has no " << path_name(GetParam()) << " path";
    }
};

std::string path_param_name(const testing::TestParamInfo<FramePath>& info) { return path_name(info.param); }

INSTANTIATE_TEST_SUITE_P(Paths, FrameTest, testing::ValuesIn(ALL_PATHS), path_param_name);

struct BlendCase {
    uint32_t pixel;
    uint8_t value;
    uint32_t expected;
};

// Each case sits in a column of the vector groups and again in the scalar tail.
TEST_P(FrameTest, OverlayAddsThePageValueMinus128AndClearsTheTopByte)
{
    const BlendCase cases[] = {
        {0xAA112233, 128, 0xAA112233},  // neutral: every byte kept, the top byte too
        {0xFF0A80FF, 255, 0x0089FFFF},  // +127, limited at 255
        {0xFF7F8081, 0, 0x00000001},    // -128, limited at 0
        {0xFFFA6400, 200, 0x00FFAC48},  // (250, 100, 0) + 72
        {0xFFFF0001, 129, 0x00FF0102},
        {0x12008080, 127, 0x00007F7F},
    };
    const int32_t width = 24;
    make_screen(width, 3, 0x55555555);
    std::vector<uint8_t> values(width, 128);
    std::vector<bool> used(width, false);
    for (size_t i = 0; i < std::size(cases); ++i)
        for (int32_t column : {int32_t(i), int32_t(i) + 16}) {
            screen_[width + column] = cases[i].pixel;
            values[column] = cases[i].value;
            used[column] = true;
        }
    // Page rows 1 and 2 are not neutral: they must not reach screen rows 0 and 2.
    g_show.page = test_grey(width, 3, [&](int32_t x, int32_t y) { return y == 0 ? values[x] : uint8_t(7); });
    motion_step();
    for (size_t i = 0; i < std::size(cases); ++i)
        for (int32_t column : {int32_t(i), int32_t(i) + 16})
            EXPECT_EQ(pixel(column, 1), cases[i].expected) << "case " << i << " column " << column;
    for (int32_t x = 0; x < width; ++x) {
        EXPECT_EQ(pixel(x, 0), 0x55555555u);
        EXPECT_EQ(pixel(x, 2), 0x55555555u);
        if (!used[x]) {
            EXPECT_EQ(pixel(x, 1), 0x55555555u) << x;
        }
    }
}

TEST_P(FrameTest, PageRowMinusScrollLandsOnScreenRowOne)
{
    const int32_t width = 20;
    const int32_t height = 5;
    make_screen(width, height);
    g_show.water_mode = 0;
    g_show.background = test_screen_picture(width, 4, [](int32_t, int32_t) { return 0xFF404040u; });
    g_show.page = test_grey(width, 10, [](int32_t, int32_t y) { return uint8_t(100 + y); });
    g_show.scroll = -3;
    compose_frame();
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t expected =
            y == 0 || y == height - 1 ? 0xFF404040u : 0x00010101u * uint32_t(0x40 + 100 + 3 + y - 1 - 128);
        for (int32_t x = 0; x < width; ++x)
            ASSERT_EQ(pixel(x, y), expected) << x << ", " << y;
    }
}

struct ClampCase {
    int32_t page_height;
    float scroll;
    float expected;
};

TEST_F(ShowTest, ClampHoldsTheScrollInsideThePage)
{
    const ClampCase cases[] = {
        {400, 5, 0},      {400, -150, -100}, {400, -100, -100}, {400, -42.5f, -42.5f},
        {300, -1, 0},     {200, 0, 100},     {200, -50, 100},   {200, 250, 100},
    };
    make_screen(8, 300);
    for (const ClampCase& c : cases) {
        show_release(g_show.page);
        g_show.page = test_grey(8, c.page_height, [](int32_t, int32_t) { return 128; });
        g_show.scroll = c.scroll;
        clamp_scroll();
        EXPECT_EQ(g_show.scroll, c.expected) << c.page_height << " " << c.scroll;
    }
    show_release(g_show.page);
    g_show.scroll = -20;
    clamp_scroll();
    EXPECT_EQ(g_show.scroll, 0) << "without a page nothing scrolls";
}

struct MotionCase {
    float scroll;
    float velocity;
    uint32_t elapsed_ms;
    float expected_scroll;
    float expected_velocity;
};

TEST_F(ShowTest, MotionStepMovesThenSlowsByFrictionWithoutChangingSign)
{
    const MotionCase cases[] = {
        {-100, 80, 500, -60, 50},   {-100, 20, 500, -90, 0},    {-100, -80, 500, -140, -50},
        {-100, -20, 500, -110, 0},  {-10, 80, 500, 0, 50},      {-380, -80, 500, -390, -50},
        {-100, 0, 500, -100, 0},    {-100, 80, 0, -100, 80},    {-100, 140, 100, -86, 134},
    };
    make_screen(8, 10);
    g_show.page = test_grey(8, 400, [](int32_t, int32_t) { return 128; });
    for (const MotionCase& c : cases) {
        g_show.scroll = c.scroll;
        g_show.velocity = c.velocity;
        g_show.frame_number = 5;
        g_show.last_tick = 0xFFFFFF00u;  // the difference still holds across the counter's wrap
        TestClock::ticks = g_show.last_tick + c.elapsed_ms;
        motion_step();
        EXPECT_FLOAT_EQ(g_show.scroll, c.expected_scroll) << c.scroll << " " << c.velocity;
        EXPECT_FLOAT_EQ(g_show.velocity, c.expected_velocity) << c.scroll << " " << c.velocity;
        EXPECT_FLOAT_EQ(g_show.frame_time, c.elapsed_ms / 1000.0f);
        EXPECT_EQ(g_show.last_tick, TestClock::ticks);
        EXPECT_EQ(g_show.frame_number, 6);
    }
}

TEST_F(ShowTest, FirstMotionStepStartsTheClockWithAFrameTimeOfZero)
{
    make_screen(8, 10);
    g_show.page = test_grey(8, 400, [](int32_t, int32_t) { return 128; });
    g_show.scroll = -50;
    g_show.velocity = 80;
    g_show.last_tick = 12;
    TestClock::ticks = 777;
    motion_step();
    EXPECT_EQ(g_show.frame_number, 1);
    EXPECT_EQ(g_show.last_tick, 777u);
    EXPECT_EQ(g_show.frame_time, 0);
    EXPECT_EQ(g_show.scroll, -50);
    EXPECT_EQ(g_show.velocity, 80);

    // The first water frame after it leaves the phases where they are.
    g_show.phase_a = 3;
    g_show.phase_b = 4;
    TestClock::ticks = 1277;
    compose_frame();
    EXPECT_EQ(g_show.phase_a, 3);
    EXPECT_EQ(g_show.phase_b, 4);
    EXPECT_FLOAT_EQ(g_show.frame_time, 0.5f);
    // The next one advances them by the previous frame's time × 15.
    TestClock::ticks = 1377;
    compose_frame();
    EXPECT_FLOAT_EQ(g_show.phase_a, 10.5f);
    EXPECT_FLOAT_EQ(g_show.phase_b, 11.5f);
}

struct WrapCase {
    float scroll;
    int32_t background_rows;
    int32_t first_row;
};

TEST_P(FrameTest, WrappingBackgroundStartsAtHalfTheScrollAndRepeats)
{
    const WrapCase cases[] = {
        {-21, 20, 10}, {-21, 11, 10}, {-21, 8, 2}, {0, 8, 0}, {-21.9f, 8, 2}, {-1, 8, 0}, {5, 8, 5}, {-16, 8, 0},
    };
    const int32_t width = 18;
    const int32_t height = 9;
    for (const WrapCase& c : cases) {
        make_screen(width, height, 0x77777777);
        show_release(g_show.background);
        g_show.water_mode = 0;
        g_show.background = test_screen_picture(width + 3, c.background_rows,
                                                [](int32_t x, int32_t y) { return uint32_t(y << 16 | x); });
        g_show.scroll = c.scroll;
        compose_frame();
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                ASSERT_EQ(pixel(x, y), uint32_t(((c.first_row + y) % c.background_rows) << 16 | x))
                    << "scroll " << c.scroll << " rows " << c.background_rows << " at " << x << ", " << y;
    }
}

TEST_P(FrameTest, FlatHeightMapCopiesTheBackgroundIntoTheInnerRows)
{
    const int32_t width = 640;
    const int32_t height = 300;
    make_screen(width, height, 0x12345678);
    add_height_map();
    g_show.water1 = test_grey(256, 256, [](int32_t, int32_t) { return 200; });
    g_show.water2 = test_grey(256, 256, [](int32_t, int32_t) { return 50; });
    g_show.background = test_screen_picture(width, height, [](int32_t x, int32_t y) { return uint32_t(y * 1000 + x); });
    g_show.phase_a = 123.4f;
    g_show.phase_b = 55.5f;
    compose_frame();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            ASSERT_EQ(pixel(x, y), y == 0 || y == height - 1 ? 0x12345678u : uint32_t(y * 1000 + x)) << x << ", " << y;
    if (GetParam() == FRAME_REFERENCE) {
        for (int32_t n = 0; n < width * height; ++n)
            ASSERT_EQ(g_show.height_map->pixels[n], 150) << n;
    }
}

// The reference path alone stores the height map; the others keep the rows they need.
class ReferenceFrameTest : public ShowTest {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        frame_select_path(FRAME_REFERENCE);
    }
    void TearDown() override
    {
        frame_select_path(frame_best_path());
        ShowTest::TearDown();
    }
};

// The height map is the first water picture at (ca, ra) minus the second at (cb, rb).
TEST_F(ReferenceFrameTest, HeightMapIsTheDifferenceOfTheDriftingWaterPictures)
{
    const int32_t width = 300;  // wider than the water: columns wrap
    const int32_t height = 270;
    make_screen(width, height);
    add_height_map();
    g_show.water1 = test_grey(256, 256, [](int32_t x, int32_t y) { return uint8_t(x + 3 * y); });
    g_show.water2 = test_grey(256, 256, [](int32_t x, int32_t y) { return uint8_t(x * y + 7); });
    g_show.background = test_screen_picture(width, height, [](int32_t, int32_t) { return 0; });
    g_show.page = test_grey(width, 400, [](int32_t, int32_t) { return 128; });
    g_show.phase_a = 30.9f;
    g_show.phase_b = 8.2f;
    g_show.scroll = -11;
    const int32_t ca = 10, ra = 7, cb = 30, rb = 8 + 5;  // ra = trunc(2.05 + 5.5), rb = 8 - trunc(-5.5)
    compose_frame();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t first = ((ca + x) & 255) + 3 * ((ra + y) & 255);
            const int32_t second = ((cb + x) & 255) * ((rb + y) & 255) + 7;
            ASSERT_EQ(g_show.height_map->pixels[y * width + x], uint8_t(first - second)) << x << ", " << y;
        }
}

// Steep slopes on a small screen displace by more than the whole screen: the index is
// wrapped modulo W × H, and every read stays inside the background.
TEST_P(FrameTest, RefractionWrapsLargeDisplacementsIntoTheBackground)
{
    std::mt19937 random(5);
    const int32_t width = 37;
    const int32_t height = 6;
    const int32_t pixels = width * height;
    make_screen(width, height, 0xDEADBEEF);
    add_height_map();
    g_show.water1 = test_random_grey(256, 256, random);
    g_show.water2 = test_grey(256, 256, [](int32_t x, int32_t) { return uint8_t(x * 40); });
    g_show.background = test_screen_picture(width, height, [&](int32_t x, int32_t y) { return uint32_t(y * width + x); });
    g_show.phase_a = 77;
    // The map the frame refracts by: the first water picture minus the second, each at
    // the phases the frame takes before it advances them.
    const WaterPhases p = frame_water_phases();
    std::vector<uint8_t> m(static_cast<size_t>(pixels));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            m[size_t(y * width + x)] = uint8_t(g_show.water1->pixels[((p.ra + y) & 255) * 256 + ((p.ca + x) & 255)] -
                                               g_show.water2->pixels[((p.rb + y) & 255) * 256 + ((p.cb + x) & 255)]);
    compose_frame();
    for (int32_t n = width; n < pixels - width; ++n) {
        const int32_t d = 4 * ((m[n - width] - m[n + width]) * width + (m[n - 1] - m[n + 1]));
        const int32_t s = ((n + d) % pixels + pixels) % pixels;
        ASSERT_EQ(screen_[n], uint32_t(s)) << n;
    }
    for (int32_t x = 0; x < width; ++x) {
        EXPECT_EQ(pixel(x, 0), 0xDEADBEEFu);
        EXPECT_EQ(pixel(x, height - 1), 0xDEADBEEFu);
    }
}

// Water mode reads only the screen's height of rows, so the page switch cuts a taller
// background to it: the frame after the cut is the frame before it, byte for byte.
// Composes one frame from the state as it stands, then again after the background was
// fitted for the mode: both frames are the same, and the fitted background has `fitted_height`
// rows of the screen's width.
void expect_fitting_keeps_the_frame(std::vector<uint32_t>& screen, int32_t fitted_height)
{
    const ShowState before = g_show;
    compose_frame();
    const std::vector<uint32_t> unfitted = screen;

    show_fit_background(g_show.background, g_show.water_mode);
    ASSERT_NE(g_show.background, nullptr);
    EXPECT_EQ(g_show.background->width, g_device.screen_width);
    EXPECT_EQ(g_show.background->height, fitted_height);
    Image* fitted = g_show.background;
    g_show = before;
    g_show.background = fitted;
    std::fill(screen.begin(), screen.end(), 0x12345678u);
    compose_frame();
    EXPECT_EQ(screen, unfitted);
}

TEST_P(FrameTest, TallerWaterBackgroundIsCutWithoutChangingTheFrame)
{
    std::mt19937 random(11);
    const int32_t width = 37;
    const int32_t height = 6;
    make_screen(width, height, 0x12345678);
    add_height_map();
    g_show.water1 = test_random_grey(256, 256, random);
    g_show.water2 = test_random_grey(256, 256, random);
    g_show.background = test_screen_picture(width, 40, [&](int32_t, int32_t) { return uint32_t(random()); });
    g_show.page = test_random_grey(width, 20, random);
    g_show.phase_a = 91;
    g_show.phase_b = 13;
    g_show.scroll = -3;
    expect_fitting_keeps_the_frame(screen_, height);
}

TEST_P(FrameTest, WiderWrappingBackgroundIsCutWithoutChangingTheFrame)
{
    std::mt19937 random(12);
    const int32_t width = 37;
    make_screen(width, 6, 0x12345678);
    g_show.water_mode = 0;
    g_show.background = test_screen_picture(width + 23, 9, [&](int32_t, int32_t) { return uint32_t(random()); });
    g_show.page = test_random_grey(width, 20, random);
    g_show.scroll = -7;
    expect_fitting_keeps_the_frame(screen_, 9);
}

TEST_P(FrameTest, WaterFrameWritesScreenRowsOneToHMinusTwoOnly)
{
    std::mt19937 random(9);
    make_screen(640, 300, 0xA5A5A5A5);
    add_height_map();
    g_show.water1 = test_random_grey(256, 256, random);
    g_show.water2 = test_random_grey(256, 256, random);
    g_show.background = test_screen_picture(640, 300, [](int32_t, int32_t) { return 0xFF000000u; });
    g_show.page = test_random_grey(640, 300, random);
    compose_frame();
    int32_t inner_changed = 0;
    for (int32_t x = 0; x < 640; ++x) {
        ASSERT_EQ(pixel(x, 0), 0xA5A5A5A5u);
        ASSERT_EQ(pixel(x, 299), 0xA5A5A5A5u);
        for (int32_t y = 1; y < 299; ++y)
            inner_changed += pixel(x, y) != 0xA5A5A5A5u;
    }
    EXPECT_EQ(inner_changed, 640 * 298);
}

TEST_P(FrameTest, MissingPicturesLeaveTheirLayerOut)
{
    std::mt19937 random(3);
    const int32_t width = 21;
    const int32_t height = 7;
    // Water mode without a background: the inner rows are black, the outer rows kept.
    make_screen(width, height, 0x31313131);
    add_height_map();
    g_show.water1 = test_random_grey(256, 256, random);
    compose_frame();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            ASSERT_EQ(pixel(x, y), y == 0 || y == height - 1 ? 0x31313131u : 0u);

    // Without the water pictures the map is flat: the background is copied.
    show_release(g_show.water1);
    g_show.background = test_screen_picture(width, height, [](int32_t x, int32_t y) { return uint32_t(x + 100 * y); });
    compose_frame();
    for (int32_t y = 1; y < height - 1; ++y)
        for (int32_t x = 0; x < width; ++x)
            ASSERT_EQ(pixel(x, y), uint32_t(x + 100 * y));

    // Without the height map as well.
    show_release(g_show.height_map);
    make_screen(width, height, 0x31313131);
    compose_frame();
    for (int32_t y = 1; y < height - 1; ++y)
        for (int32_t x = 0; x < width; ++x)
            ASSERT_EQ(pixel(x, y), uint32_t(x + 100 * y));

    // A background too narrow for water mode, set without the page switch, is not read.
    show_release(g_show.background);
    g_show.background = test_screen_picture(width - 1, height, [](int32_t, int32_t) { return 0xFFu; });
    compose_frame();
    EXPECT_EQ(pixel(3, 3), 0u);

    // Wrapping mode without a background: every row black, the page still blended.
    show_release(g_show.background);
    g_show.water_mode = 0;
    g_show.page = test_grey(width, height, [](int32_t, int32_t) { return 138; });
    make_screen(width, height, 0x31313131);
    compose_frame();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            ASSERT_EQ(pixel(x, y), y == 0 || y == height - 1 ? 0u : 0x000A0A0Au);
}

// Fitting by row copies gives, pixel for pixel, what the fitting rules say: a water
// picture and a water-mode background are the source tiled from its top left, a wrapping
// background keeps its height and takes the screen's width by tiling or cutting, and a
// page is centred with neutral columns or loses columns on both sides.
TEST_F(ShowTest, FittedPicturesFollowTheirRulePixelForPixel)
{
    std::mt19937 random(21);
    struct FitCase {
        int32_t screen_width, screen_height, width, height, water_mode;
    } cases[] = {
        {37, 9, 5, 3, 1}, {37, 9, 37, 4, 1}, {37, 9, 50, 20, 1}, {37, 9, 8, 30, 0},
        {37, 9, 61, 7, 0}, {40, 9, 40, 9, 0}, {1, 1, 3, 2, 1}, {64, 5, 64, 2, 1},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " on " +
                     std::to_string(c.screen_width) + " x " + std::to_string(c.screen_height));
        make_screen(c.screen_width, c.screen_height);
        Image* background = test_screen_picture(c.width, c.height, [&](int32_t, int32_t) { return uint32_t(random()); });
        std::vector<uint32_t> source(size_t(c.width) * c.height);
        std::memcpy(source.data(), background->pixels, source.size() * 4);
        show_fit_background(background, c.water_mode);
        ASSERT_NE(background, nullptr);
        const int32_t height = c.water_mode == 1 ? c.screen_height : c.height;
        ASSERT_EQ(background->width, c.screen_width);
        ASSERT_EQ(background->height, height);
        const auto* fitted = reinterpret_cast<const uint32_t*>(background->pixels);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < c.screen_width; ++x)
                ASSERT_EQ(fitted[y * c.screen_width + x], source[(y % c.height) * c.width + x % c.width])
                    << "x " << x << " y " << y;
        show_release(background);

        Image* page = test_random_grey(c.width, c.height, random);
        std::vector<uint8_t> rows(page->pixels, page->pixels + size_t(c.width) * c.height);
        show_fit_page(page);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->width, c.screen_width);
        const int32_t offset = (c.screen_width - c.width) / 2;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.screen_width; ++x) {
                const int32_t from = x - offset;
                const int expected = from >= 0 && from < c.width ? rows[y * c.width + from] : 128;
                ASSERT_EQ(page->pixels[y * c.screen_width + x], expected) << "page x " << x << " y " << y;
            }
        show_release(page);
    }
}

TEST_F(ShowTest, NoScreenDrawsNothingButTheClockRuns)
{
    g_show.page = test_grey(4, 4, [](int32_t, int32_t) { return 0; });
    TestClock::ticks = 50;
    compose_frame();
    TestClock::ticks = 550;
    g_show.velocity = 10;
    compose_frame();
    EXPECT_EQ(g_show.frame_number, 2);
    EXPECT_FLOAT_EQ(g_show.frame_time, 0.5f);
    EXPECT_FLOAT_EQ(g_show.velocity, 0);
}

// Every path agrees with the reference, byte for byte and in the state it leaves: on
// every water picture (the gentle kind and the worst cases), both modes, backgrounds of
// the sizes the frame takes, random scrolls, phases and clocks, whole frames and motion
// steps, drawn in bands on one to four threads, in water mode with and without the
// background's column-class layout.
// Screens of one to three rows, rows fewer than one band, widths that are no multiple of
// 8 or 16, below 256 or a multiple of it, widths of more than 8 places a column class
// (above 2048), a screen taller than the steepest read (1020 rows) and screens far wider
// than high, whose reads reach several screens away.
constexpr Screen SCREENS[] = {{1, 3},     {5, 1},     {16, 3},     {48, 2},     {17, 5},    {33, 4},
                              {31, 9},    {37, 6},    {47, 13},    {17, 40},    {100, 40},  {64, 64},
                              {256, 9},   {1024, 33}, {1920, 20},  {1917, 61},  {1283, 97}, {1000, 150},
                              {640, 300}, {641, 301}, {2309, 23},  {4096, 6},   {523, 769}, {250, 1100}};

class FramePathsAgree : public FrameSceneTest, public testing::WithParamInterface<Screen> {};

TEST_P(FramePathsAgree, OnEveryPictureAndThreadCount)
{
    const Screen screen = GetParam();
    std::mt19937 random(uint32_t(screen.width * 7919 + screen.height));
    // Four threads in every build, the browser's too, whose page makes their workers first.
    const int32_t most_threads = frame_pool_start(4);
    ASSERT_EQ(most_threads, 4);
    for (int32_t water_mode : {1, 0})
        for (WaterKind water : WATER_KINDS)
            for (BackgroundSize size : {BACK_SCREEN, BACK_TALL_OR_WIDE, BACK_FEW_ROWS}) {
                // The water pictures do not take part in the wrapping mode, nor does a
                // short background in the water mode.
                if ((water_mode == 0 && water != WATER_GENTLE) || (water_mode == 1 && size == BACK_FEW_ROWS))
                    continue;
                SCOPED_TRACE(picture_names(water_mode, water, size));
                const ShowState start = scene(screen, water_mode, water, size, random);
                std::vector<uint32_t> before(screen_.size());
                for (uint32_t& word : before)
                    word = random();
                for (bool whole_frame : {true, false}) {
                    const std::vector<uint32_t> reference = draw(FRAME_REFERENCE, 1, start, before, whole_frame);
                    const ShowState expected = g_show;
                    for (FramePath path : {FRAME_FUSED, FRAME_VECTOR}) {
                        if (path > frame_best_path())
                            continue;
                        for (SceneColumns columns : SCENE_COLUMNS)
                            for (int32_t threads = 1; threads <= most_threads; ++threads) {
                                if (columns != COLUMNS_NONE && water_mode != 1)
                                    continue;
                                SCOPED_TRACE(testing::Message()
                                             << path_name(path) << " on " << threads << " threads"
                                             << (whole_frame ? ", frame" : ", motion step")
                                             << ", " << SCENE_COLUMNS_NAMES[columns]);
                                ASSERT_EQ(draw(path, threads, start, before, whole_frame, columns), reference);
                                EXPECT_EQ(g_show.scroll, expected.scroll);
                                EXPECT_EQ(g_show.velocity, expected.velocity);
                                EXPECT_EQ(g_show.phase_a, expected.phase_a);
                                EXPECT_EQ(g_show.phase_b, expected.phase_b);
                                EXPECT_EQ(g_show.last_tick, expected.last_tick);
                                EXPECT_EQ(g_show.frame_time, expected.frame_time);
                            }
                    }
                }
            }
}

// The column-class layout is read only where it has the layout's size for the screen:
// one made for another height or another number of places a class is left out, and the
// frame is the reference's.
using FrameColumnsTest = FrameSceneTest;

TEST_F(FrameColumnsTest, LayoutOfAnotherSizeIsNotRead)
{
    std::mt19937 random(17);
    const Screen screen = {600, 40};  // 3 places a class
    const ShowState start = scene(screen, 1, WATER_NOISE, BACK_SCREEN, random);
    const std::vector<uint32_t> before(screen_.size(), 0x5A5A5A5Au);
    const std::vector<uint32_t> reference = draw(FRAME_REFERENCE, 1, start, before, true);
    FrameView view;
    g_show.water_columns = columns_;
    ASSERT_TRUE(frame_view(view));
    EXPECT_NE(view.columns, nullptr) << "the layout of the screen's size is read";
    g_show.water_columns = nullptr;
    for (const Screen other : {Screen{600, 41}, Screen{600, 39}, Screen{800, 40}, Screen{500, 40}}) {
        SCOPED_TRACE(testing::Message() << "a layout of " << other.width << " x " << other.height);
        Image* white = test_screen_picture(other.width, other.height, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
        Image* other_columns = frame_columns_make(white, other.width, other.height);
        show_release(white);
        ASSERT_NE(other_columns, nullptr);
        g_show = start;
        g_show.water_columns = other_columns;
        ASSERT_TRUE(frame_view(view));
        EXPECT_EQ(view.columns, nullptr);
        g_show.water_columns = nullptr;
        std::swap(columns_, other_columns);
        for (FramePath path : {FRAME_FUSED, FRAME_VECTOR}) {
            if (path > frame_best_path())
                continue;
            EXPECT_EQ(draw(path, 1, start, before, true, COLUMNS_EVERY_STEEP_ROW), reference) << path_name(path);
        }
        std::swap(columns_, other_columns);
        show_release(other_columns);
    }
}

// The widest span of a table's entries over every row of a screen `width` wide, at
// `phases` random phases of the pair.
int64_t widest_row_span(const Image* water1, const Image* water2, int32_t width, int32_t phases, std::mt19937& random)
{
    constexpr int32_t rows = 256;  // the height map repeats every 256 rows
    uint8_t map_unused = 0;
    FrameView view = {};
    view.width = width;
    view.height = rows + 2;
    view.height_map = &map_unused;
    view.water1 = frame_water_pixels(water1);
    view.water2 = frame_water_pixels(water2);
    int64_t widest = 0;
    for (int32_t p = 0; p < phases; ++p) {
        const WaterPhases at = {int32_t(random() & 255), int32_t(random() & 255), int32_t(random() & 255),
                                int32_t(random() & 255)};
        HeightRows height_rows;
        RefractTable table;
        for (int32_t y = 1; y <= rows; ++y) {
            frame_height_rows_next(view, at, 1, y, height_rows);
            frame_refract_table(height_rows.above, height_rows.row, height_rows.below, width, table);
            widest = std::max(widest, int64_t(table.high) - table.low);
        }
    }
    return widest;
}

// A 256 x 256 grey picture of value(x, y).
Image* grey_picture(const std::function<uint8_t(int32_t, int32_t)>& value)
{
    Image* image = image_new(256, 256, 1);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x)
            image->pixels[y * 256 + x] = value(x, y);
    return image;
}

// The layout is made only where the water pictures can make a row steep. The bound the
// page switch takes must hold whatever the phases: where it says no row can be steep,
// none is at any of the phases tried; where the heights wrap past 0 it must say yes.
TEST(FrameWaterSteep, BoundsTheRowsTheWaterPicturesCanMake)
{
    constexpr int32_t width = 1920;
    const int64_t steep = int64_t(FRAME_STEEP_ROWS) * width;
    std::mt19937 random(29);
    const auto rows_of_step = [](int32_t step) {
        // Rows alternate two by two between 100 and 100 + step: a change of `step` between
        // rows two apart, none across.
        return grey_picture([step](int32_t, int32_t y) { return uint8_t(100 + (y / 2 % 2) * step); });
    };
    const auto flat = [] { return grey_picture([](int32_t, int32_t) { return uint8_t(0); }); };
    struct {
        const char* name;
        Image* first;
        Image* second;
        bool can_be_steep;
        bool steep_seen = false;  // a steep row shows at the phases tried
    } cases[] = {
        {"gentle", water_picture(WATER_GENTLE, 0), water_picture(WATER_GENTLE, 1), false},
        {"noise", water_picture(WATER_NOISE, 0), water_picture(WATER_NOISE, 1), true, true},
        {"lettering", water_picture(WATER_LETTERING, 0), water_picture(WATER_LETTERING, 1), true},
        {"dots", water_picture(WATER_DOTS, 0), water_picture(WATER_DOTS, 1), true},
        {"the gentle first twice, heights wrapping past 0", water_picture(WATER_GENTLE, 0),
         water_picture(WATER_GENTLE, 0), true, true},
        {"no pictures", nullptr, nullptr, false},
        {"noise beside no picture", water_picture(WATER_NOISE, 0), nullptr, true, true},
        {"steps of 8 rows over a flat picture", rows_of_step(8), flat(), false},
        {"steps of 9 rows over a flat picture", rows_of_step(9), flat(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool can_be_steep =
            frame_water_can_be_steep(frame_water_pixels(c.first), frame_water_pixels(c.second), width);
        EXPECT_EQ(can_be_steep, c.can_be_steep);
        const int64_t widest = widest_row_span(c.first, c.second, width, 8, random);
        if (!can_be_steep) {
            EXPECT_LE(widest, steep) << "a row the bound rules out is steep";
        }
        if (c.steep_seen) {
            EXPECT_GT(widest, steep);
        }
    }
    for (auto& c : cases) {
        show_release(c.first);
        show_release(c.second);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, FramePathsAgree, testing::ValuesIn(SCREENS), [](const auto& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

}  // namespace
