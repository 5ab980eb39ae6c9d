#include "device/screen.h"

#include "core/mem.h"
#include "device/device_types.h"

static void screen_put_u16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

static void screen_put_u32(uint8_t* at, uint32_t value)
{
    screen_put_u16(at, value & 0xFFFF);
    screen_put_u16(at + 2, value >> 16);
}

// Colour level of a 3-bit field: 0, then 63, 95, ... 255.
static uint8_t screen_level(int k) { return static_cast<uint8_t>(k == 0 ? 0 : 32 * k + 31); }

// BITMAPINFOHEADER: biSize 0, biWidth 4, biHeight 8, biPlanes 12, biBitCount 14,
// biCompression 16 (BI_RGB 0); biSizeImage, the resolutions and the colour counts stay 0.
// The colour table follows as RGBQUADs (blue, green, red, reserved). A negative height
// makes the rows run from the top down, as the screen holds them.
void screen_bitmap_info_fill(uint8_t* bitmap_info, int32_t width, int32_t height)
{
    mem_fill(bitmap_info, DEVICE_BITMAP_INFO_SIZE, 0);
    screen_put_u32(bitmap_info + 0, BITMAP_HEADER_SIZE);
    screen_put_u32(bitmap_info + 4, static_cast<uint32_t>(width));
    screen_put_u32(bitmap_info + 8, static_cast<uint32_t>(-height));
    screen_put_u16(bitmap_info + 12, 1);
    screen_put_u16(bitmap_info + 14, 32);
    uint8_t* colour = bitmap_info + BITMAP_HEADER_SIZE;
    for (int i = 0; i < BITMAP_COLOUR_COUNT; ++i, colour += 4) {
        colour[0] = static_cast<uint8_t>(63 + 64 * (i / 64));
        colour[1] = screen_level((i / 8) % 8);
        colour[2] = screen_level(i % 8);
        colour[3] = 0;
    }
}
