// The geometry of the enlarged window: the scale from the property, the largest scale
// that fits, the centred picture, client positions mapped back to screen pixels, and
// the pixel repetition that enlarges the screen.
#include <gtest/gtest.h>

#include <vector>

#include "device/window.h"
#include "device/window_enlarge.h"
#include "device/window_scale.h"

namespace {

struct SettingCase {
    int32_t property, width, height, size_max;
    int32_t scale;
};

TEST(WindowScale, SettingTakesOneToEightWithinTheLargestWindow)
{
    const SettingCase cases[] = {
        {-1, 640, 300, WINDOW_SIZE_MAX, 1},     // unset
        {0, 640, 300, WINDOW_SIZE_MAX, 1},      {1, 640, 300, WINDOW_SIZE_MAX, 1},
        {2, 640, 300, WINDOW_SIZE_MAX, 2},      {3, 640, 300, WINDOW_SIZE_MAX, 3},
        {8, 640, 300, WINDOW_SIZE_MAX, 8},      {9, 640, 300, WINDOW_SIZE_MAX, 1},
        {1000, 640, 300, WINDOW_SIZE_MAX, 1},   {8, 4096, 300, WINDOW_SIZE_MAX, 4},  // 4 × 4096 is the most
        {8, 640, 3000, WINDOW_SIZE_MAX, 5},     {2, 16384, 16384, WINDOW_SIZE_MAX, 1},
        {3, 640, 300, 1279, 1},                 {3, 640, 300, 1280, 2},
    };
    for (const SettingCase& c : cases)
        EXPECT_EQ(window_scale_setting(c.property, c.width, c.height, c.size_max), c.scale)
            << c.property << " for " << c.width << " x " << c.height << " within " << c.size_max;
}

struct PictureCase {
    int32_t width, height, area_width, area_height;
    WindowPicture picture;
};

TEST(WindowScale, PictureIsTheLargestWholeScaleCentred)
{
    const PictureCase cases[] = {
        {640, 300, 640, 300, {0, 0, 640, 300, 1}},           // the window of the screen's size
        {640, 300, 1280, 600, {0, 0, 1280, 600, 2}},         // a window of scale 2
        {640, 300, 1920, 900, {0, 0, 1920, 900, 3}},
        {640, 300, 2560, 1600, {0, 200, 2560, 1200, 4}},     // full screen: bands above and below
        {640, 300, 1920, 1080, {0, 90, 1920, 900, 3}},
        {640, 300, 1280, 1024, {0, 212, 1280, 600, 2}},
        {640, 300, 1024, 768, {192, 234, 640, 300, 1}},      // bands on all sides
        {640, 300, 1279, 599, {319, 149, 640, 300, 1}},      // one short of scale 2
        {640, 300, 1281, 601, {0, 0, 1280, 600, 2}},         // odd bands round down
        {640, 300, 2000, 601, {360, 0, 1280, 600, 2}},       // height decides
        {640, 300, 320, 200, {0, 0, 640, 300, 1}},           // smaller: the top-left part
        {640, 300, 0, 0, {0, 0, 640, 300, 1}},               // minimised
        {1, 1, 7, 5, {1, 0, 5, 5, 5}},
    };
    for (const PictureCase& c : cases) {
        const WindowPicture p = window_scale_picture(c.width, c.height, c.area_width, c.area_height);
        EXPECT_EQ(p.scale, c.picture.scale) << c.area_width << " x " << c.area_height;
        EXPECT_EQ(p.x, c.picture.x) << c.area_width << " x " << c.area_height;
        EXPECT_EQ(p.y, c.picture.y) << c.area_width << " x " << c.area_height;
        EXPECT_EQ(p.width, c.picture.width) << c.area_width << " x " << c.area_height;
        EXPECT_EQ(p.height, c.picture.height) << c.area_width << " x " << c.area_height;
        EXPECT_EQ(window_scale_fit(c.width, c.height, c.area_width, c.area_height), c.picture.scale);
    }
}

struct MapCase {
    const char* name;
    int32_t area_width, area_height;  // the screen is 640 x 300
    int32_t x, y;                     // client position
    int32_t screen_x, screen_y;
};

TEST(WindowScale, ClientPositionsMapBackToScreenPixels)
{
    const MapCase cases[] = {
        {"scale 1, inside", 640, 300, 10, 20, 10, 20},
        {"scale 1, last pixel", 640, 300, 639, 299, 639, 299},
        {"scale 1, left and above stay outside", 640, 300, -1, -5, -1, -5},
        {"scale 1, right and below stay outside", 640, 300, 640, 300, 640, 300},
        {"scale 2, a block's first pixel", 1280, 600, 20, 40, 10, 20},
        {"scale 2, a block's last pixel", 1280, 600, 21, 41, 10, 20},
        {"scale 2, last pixel", 1280, 600, 1279, 599, 639, 299},
        {"scale 2, just left stays outside", 1280, 600, -1, 0, -1, 0},
        {"scale 2, far left stays outside", 1280, 600, -5, 0, -3, 0},
        {"scale 2, right and below stay outside", 1280, 600, 1280, 600, 640, 300},
        {"scale 3", 1920, 900, 1919, 3, 639, 1},
        {"full screen, in the picture", 2560, 1600, 4, 200, 1, 0},
        {"full screen, the band above pulls onto the top row", 2560, 1600, 100, 10, 25, 0},
        {"full screen, the band below pulls onto the bottom row", 2560, 1600, 2559, 1599, 639, 299},
        {"full screen, the picture's last row", 2560, 1600, 0, 1399, 0, 299},
        {"bands on all sides, left band", 1024, 768, 0, 300, 0, 66},
        {"bands on all sides, right band", 1024, 768, 1023, 0, 639, 0},
        {"bands on all sides, centre", 1024, 768, 192 + 320, 234 + 150, 320, 150},
        {"bands on all sides, outside the window", 1024, 768, -1, 768, -193, 534},
    };
    for (const MapCase& c : cases) {
        const WindowPicture picture = window_scale_picture(640, 300, c.area_width, c.area_height);
        int32_t x = c.x;
        int32_t y = c.y;
        window_scale_to_screen(picture, c.area_width, c.area_height, &x, &y);
        EXPECT_EQ(x, c.screen_x) << c.name;
        EXPECT_EQ(y, c.screen_y) << c.name;
    }
}

// A screen whose every pixel differs, enlarged into a destination with spare bytes at
// the end of each row and a guard row below, which must stay as they were.
TEST(WindowEnlarge, EachPixelBecomesAScaleByScaleBlock)
{
    constexpr int32_t width = 7;
    constexpr int32_t height = 3;
    std::vector<uint32_t> screen(width * height);
    for (size_t i = 0; i < screen.size(); ++i)
        screen[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
    for (int32_t scale : {1, 2, 3, 4, 8}) {
        const size_t pitch = static_cast<size_t>(width * scale + 5) * 4;
        const size_t rows = static_cast<size_t>(height * scale + 1);
        std::vector<uint32_t> destination(pitch / 4 * rows, 0xDEADBEEF);
        window_enlarge(screen.data(), width, height, scale, reinterpret_cast<uint8_t*>(destination.data()), pitch);
        for (size_t y = 0; y < rows; ++y) {
            for (size_t x = 0; x < pitch / 4; ++x) {
                const bool inside = x < size_t(width * scale) && y < size_t(height * scale);
                const uint32_t expected =
                    inside ? screen[y / size_t(scale) * width + x / size_t(scale)] : 0xDEADBEEF;
                ASSERT_EQ(destination[y * (pitch / 4) + x], expected) << "scale " << scale << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
