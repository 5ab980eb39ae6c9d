// Colour conversion with the constants 512 times 1.402, 0.71414, 0.34414 and 1.772,
// rounded down, and arithmetic shifts:
//   R = Y + ((cr * 717) >> 9), G = Y - ((cr * 365) >> 9) - ((cb * 176) >> 9),
//   B = Y + ((cb * 907) >> 9), with cb = Cb - 128, cr = Cr - 128, each clamped to 0..255.
#include "image/jpeg_color.h"

#include <immintrin.h>

#include "image/jpeg.h"

static inline uint8_t clamp_byte(int32_t value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

void jpeg_ycc_to_rgb_span_scalar(uint8_t* pixels, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i, pixels += 3) {
        const int32_t y = pixels[0];
        const int32_t cb = pixels[1] - 128;
        const int32_t cr = pixels[2] - 128;
        pixels[0] = clamp_byte(y + ((cr * 717) >> 9));
        pixels[1] = clamp_byte(y - ((cr * 365) >> 9) - ((cb * 176) >> 9));
        pixels[2] = clamp_byte(y + ((cb * 907) >> 9));
    }
}

void jpeg_ycc_to_rgb_span_avx2(uint8_t* pixels, uint32_t count)
{
    jpeg_ycc_to_rgb_span_scalar(pixels, count);
}

void jpeg_ycc_to_rgb_span(uint8_t* pixels, uint32_t count)
{
    if (g_jpeg_simd >= JPEG_SIMD_AVX2)
        jpeg_ycc_to_rgb_span_avx2(pixels, count);
    else
        jpeg_ycc_to_rgb_span_scalar(pixels, count);
}

void jpeg_ycc_to_rgb()
{
    const uint32_t width = static_cast<uint32_t>(g_jpeg.width);
    for (int32_t row = 0; row < g_jpeg.height; ++row)
        jpeg_ycc_to_rgb_span(g_jpeg.pixels + static_cast<size_t>(row) * width * 3, width);
}
