// Colour rows with WebAssembly's 128-bit SIMD, for the browser: sixteen pixels a step in
// 16-bit lanes, with the bytes of jpeg_ycc_rows_scalar; the last count % 16 pixels of a
// row go through the scalar routine.
#include "image/jpeg_wasm.h"

#if OMBREL_WASM_VECTOR
#include <wasm_simd128.h>

#include <cstddef>

// Eight pixels of Y, Cb, Cr (16-bit lanes) to R, G, B, unclamped. The products with 717,
// 365 and 907 would overflow 16 bits, so each is split into a whole multiple of 512 and a
// small rest; (c * 512k + c * m) >> 9 is exactly c * k + ((c * m) >> 9):
//   (cr * 717) >> 9 = cr + ((cr * 205) >> 9)
//   (cr * 365) >> 9 = cr + ((cr * -147) >> 9)
//   (cb * 907) >> 9 = 2 cb + ((cb * -117) >> 9)
// and cb * 176 fits as it is.
static inline void ycc_8(v128_t y, v128_t cb, v128_t cr, v128_t* r, v128_t* g, v128_t* b)
{
    const v128_t bias = wasm_i16x8_splat(128);
    cb = wasm_i16x8_sub(cb, bias);
    cr = wasm_i16x8_sub(cr, bias);
    const v128_t r_term = wasm_i16x8_add(cr, wasm_i16x8_shr(wasm_i16x8_mul(cr, wasm_i16x8_splat(205)), 9));
    const v128_t g_cr = wasm_i16x8_add(cr, wasm_i16x8_shr(wasm_i16x8_mul(cr, wasm_i16x8_splat(-147)), 9));
    const v128_t g_cb = wasm_i16x8_shr(wasm_i16x8_mul(cb, wasm_i16x8_splat(176)), 9);
    const v128_t b_term = wasm_i16x8_add(wasm_i16x8_add(cb, cb), wasm_i16x8_shr(wasm_i16x8_mul(cb, wasm_i16x8_splat(-117)), 9));
    *r = wasm_i16x8_add(y, r_term);
    *g = wasm_i16x8_sub(wasm_i16x8_sub(y, g_cr), g_cb);
    *b = wasm_i16x8_add(y, b_term);
}

// Sixteen chroma bytes for pixels x .. x + 15 of a row: read as they are, or eight
// samples each repeated for two pixels.
static inline v128_t chroma_16(const uint8_t* chroma, int shift, int32_t x)
{
    if (shift == 0)
        return wasm_v128_load(chroma + x);
    const v128_t half = wasm_v128_load64_zero(chroma + (x >> 1));
    return wasm_i8x16_shuffle(half, half, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
}

// Pixels x .. x + 15 of a row to sixteen bytes each of R, G and B; the unsigned
// saturating narrowing clamps to 0..255.
static inline void ycc_16(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, int32_t x, v128_t* rgb)
{
    const v128_t y8 = wasm_v128_load(y + x);
    const v128_t cb8 = chroma_16(cb, shift, x);
    const v128_t cr8 = chroma_16(cr, shift, x);
    v128_t low[3], high[3];
    ycc_8(wasm_u16x8_extend_low_u8x16(y8), wasm_u16x8_extend_low_u8x16(cb8), wasm_u16x8_extend_low_u8x16(cr8), &low[0], &low[1], &low[2]);
    ycc_8(wasm_u16x8_extend_high_u8x16(y8), wasm_u16x8_extend_high_u8x16(cb8), wasm_u16x8_extend_high_u8x16(cr8), &high[0], &high[1],
          &high[2]);
    for (int c = 0; c < 3; ++c)
        rgb[c] = wasm_u8x16_narrow_i16x8(low[c], high[c]);
}

// Sixteen pixels as 48 bytes R, G, B, ...: each 16-byte chunk takes the bytes of R and G
// it holds in one shuffle and puts those of B between them in a second.
static inline void rgb_48(const v128_t* rgb, uint8_t* out)
{
    const v128_t r = rgb[0], g = rgb[1], b = rgb[2];
    const v128_t rg0 = wasm_i8x16_shuffle(r, g, 0, 16, 0, 1, 17, 0, 2, 18, 0, 3, 19, 0, 4, 20, 0, 5);
    const v128_t rg1 = wasm_i8x16_shuffle(r, g, 21, 0, 6, 22, 0, 7, 23, 0, 8, 24, 0, 9, 25, 0, 10, 26);
    const v128_t rg2 = wasm_i8x16_shuffle(r, g, 0, 11, 27, 0, 12, 28, 0, 13, 29, 0, 14, 30, 0, 15, 31, 0);
    wasm_v128_store(out, wasm_i8x16_shuffle(rg0, b, 0, 1, 16, 3, 4, 17, 6, 7, 18, 9, 10, 19, 12, 13, 20, 15));
    wasm_v128_store(out + 16, wasm_i8x16_shuffle(rg1, b, 0, 21, 2, 3, 22, 5, 6, 23, 8, 9, 24, 11, 12, 25, 14, 15));
    wasm_v128_store(out + 32, wasm_i8x16_shuffle(rg2, b, 26, 1, 2, 27, 4, 5, 28, 7, 8, 29, 10, 11, 30, 13, 14, 31));
}

// (R + G + B) / 3 of sixteen pixels: the sums (at most 765) in 16-bit lanes, and
// (sum * 21846) >> 16 in 32-bit ones, which exceeds sum / 3 by sum / 98304, below
// 0.008, so it rounds down to the same whole number.
static inline v128_t grey_16(const v128_t* rgb)
{
    const v128_t low = wasm_i16x8_add(wasm_i16x8_add(wasm_u16x8_extend_low_u8x16(rgb[0]), wasm_u16x8_extend_low_u8x16(rgb[1])),
                                      wasm_u16x8_extend_low_u8x16(rgb[2]));
    const v128_t high = wasm_i16x8_add(wasm_i16x8_add(wasm_u16x8_extend_high_u8x16(rgb[0]), wasm_u16x8_extend_high_u8x16(rgb[1])),
                                       wasm_u16x8_extend_high_u8x16(rgb[2]));
    const v128_t third = wasm_u16x8_splat(21846);
    const auto thirds = [third](v128_t sums) {
        return wasm_u16x8_narrow_i32x4(wasm_u32x4_shr(wasm_u32x4_extmul_low_u16x8(sums, third), 16),
                                       wasm_u32x4_shr(wasm_u32x4_extmul_high_u16x8(sums, third), 16));
    };
    return wasm_u8x16_narrow_i16x8(thirds(low), thirds(high));
}

// Sixteen pixels as B, G, R, 0xFF: 64 bytes.
static inline void screen_64(const v128_t* rgb, uint8_t* out)
{
    const v128_t opaque = wasm_i8x16_splat(-1);
    const v128_t bg_low = wasm_i8x16_shuffle(rgb[2], rgb[1], 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const v128_t bg_high = wasm_i8x16_shuffle(rgb[2], rgb[1], 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    const v128_t ra_low = wasm_i8x16_shuffle(rgb[0], opaque, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
    const v128_t ra_high = wasm_i8x16_shuffle(rgb[0], opaque, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
    wasm_v128_store(out, wasm_i16x8_shuffle(bg_low, ra_low, 0, 8, 1, 9, 2, 10, 3, 11));
    wasm_v128_store(out + 16, wasm_i16x8_shuffle(bg_low, ra_low, 4, 12, 5, 13, 6, 14, 7, 15));
    wasm_v128_store(out + 32, wasm_i16x8_shuffle(bg_high, ra_high, 0, 8, 1, 9, 2, 10, 3, 11));
    wasm_v128_store(out + 48, wasm_i16x8_shuffle(bg_high, ra_high, 4, 12, 5, 13, 6, 14, 7, 15));
}

template <JpegFormat F>
static void ycc_row_wasm(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t count)
{
    int32_t x = 0;
    for (; x + 16 <= count; x += 16) {
        v128_t rgb[3];
        ycc_16(y, cb, cr, shift, x, rgb);
        uint8_t* pixels = out + static_cast<size_t>(x) * jpeg_format_bytes[F];
        if constexpr (F == JPEG_FORMAT_RGB)
            rgb_48(rgb, pixels);
        else if constexpr (F == JPEG_FORMAT_GREY)
            wasm_v128_store(pixels, grey_16(rgb));
        else if constexpr (F == JPEG_FORMAT_SCREEN)
            screen_64(rgb, pixels);
        else
            static_assert(jpeg_format_unknown<F>, "a pixel format without its WebAssembly stores");
    }
    // x is a multiple of 16, so the tail's chroma starts at sample x >> shift.
    if (x < count)
        jpeg_ycc_rows_scalar[F](y + x, cb + (x >> shift), cr + (x >> shift), shift, out + static_cast<size_t>(x) * jpeg_format_bytes[F],
                                count - x);
}

const JpegYccRows jpeg_ycc_rows_wasm =
    jpeg_each_format<JpegYccRow>([](auto format) -> JpegYccRow { return ycc_row_wasm<decltype(format)::value>; });

#endif
