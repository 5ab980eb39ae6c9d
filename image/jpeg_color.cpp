// Colour conversion with the constants 512 times 1.402, 0.71414, 0.34414 and 1.772,
// rounded down, and arithmetic shifts:
//   R = Y + ((cr * 717) >> 9), G = Y - ((cr * 365) >> 9) - ((cb * 176) >> 9),
//   B = Y + ((cb * 907) >> 9), with cb = Cb - 128, cr = Cr - 128, each clamped to 0..255.
#include "image/jpeg_color.h"

#include <cstddef>
#include <cstring>

#if OMBREL_X86_VECTOR
#include <immintrin.h>
#endif

// The four products of the formula for every chroma byte, and a clamp over the range
// Y plus any of them can take (-227 to 479), so a pixel costs seven table reads.
struct ColourTables {
    int16_t r_cr[256];
    int16_t g_cr[256];
    int16_t g_cb[256];
    int16_t b_cb[256];
    uint8_t clamp[768];  // index value + 256
};
static constexpr ColourTables colour_tables = [] {
    ColourTables t{};
    for (int byte = 0; byte < 256; ++byte) {
        const int32_t c = byte - 128;
        t.r_cr[byte] = static_cast<int16_t>((c * 717) >> 9);
        t.g_cr[byte] = static_cast<int16_t>((c * 365) >> 9);
        t.g_cb[byte] = static_cast<int16_t>((c * 176) >> 9);
        t.b_cb[byte] = static_cast<int16_t>((c * 907) >> 9);
    }
    for (int i = 0; i < 768; ++i)
        t.clamp[i] = static_cast<uint8_t>(i < 256 ? 0 : i > 511 ? 255 : i - 256);
    return t;
}();

static inline void ycc_pixel(int32_t y, int32_t cb, int32_t cr, uint8_t* rgb)
{
    const ColourTables& t = colour_tables;
    const uint8_t* clamp = t.clamp + 256;
    rgb[0] = clamp[y + t.r_cr[cr]];
    rgb[1] = clamp[y - t.g_cr[cr] - t.g_cb[cb]];
    rgb[2] = clamp[y + t.b_cb[cb]];
}

// One pixel of format F made from its R, G, B.
template <JpegFormat F>
static inline void pixel_put(const uint8_t* rgb, uint8_t* out)
{
    if constexpr (F == JPEG_FORMAT_RGB) {
        out[0] = rgb[0];
        out[1] = rgb[1];
        out[2] = rgb[2];
    } else if constexpr (F == JPEG_FORMAT_GREY) {
        out[0] = static_cast<uint8_t>((rgb[0] + rgb[1] + rgb[2]) / 3);
    } else if constexpr (F == JPEG_FORMAT_SCREEN) {
        out[0] = rgb[2];
        out[1] = rgb[1];
        out[2] = rgb[0];
        out[3] = 0xFF;
    } else {
        static_assert(jpeg_format_unknown<F>, "a pixel format without its bytes");
    }
}

// Pixels `from` to count of a row, one at a time: the scalar routines, and the tails of
// the vector ones.
template <JpegFormat F>
static inline void ycc_pixels(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t from, int32_t count)
{
    out += static_cast<size_t>(from) * jpeg_format_bytes[F];
    for (int32_t x = from; x < count; ++x, out += jpeg_format_bytes[F]) {
        uint8_t rgb[3];
        ycc_pixel(y[x], cb[x >> shift], cr[x >> shift], rgb);
        pixel_put<F>(rgb, out);
    }
}

template <JpegFormat F>
static void ycc_row_scalar(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t count)
{
    ycc_pixels<F>(y, cb, cr, shift, out, 0, count);
}

const JpegYccRows jpeg_ycc_rows_scalar =
    jpeg_each_format<JpegYccRow>([](auto format) -> JpegYccRow { return ycc_row_scalar<decltype(format)::value>; });

template <JpegFormat F>
static void rgb_row(const uint8_t* r, const uint8_t* g, const uint8_t* b, int shift, uint8_t* out, int32_t count)
{
    for (int32_t x = 0; x < count; ++x, out += jpeg_format_bytes[F]) {
        const uint8_t rgb[3] = {r[x], g[x >> shift], b[x >> shift]};
        pixel_put<F>(rgb, out);
    }
}

const JpegYccRows jpeg_rgb_rows =
    jpeg_each_format<JpegYccRow>([](auto format) -> JpegYccRow { return rgb_row<decltype(format)::value>; });

// A grey row as pixels with R = G = B.
template <JpegFormat F>
static void grey_row(const uint8_t* grey, uint8_t* out, int32_t count)
{
    if constexpr (F == JPEG_FORMAT_GREY) {
        std::memcpy(out, grey, static_cast<size_t>(count));
    } else {
        for (int32_t x = 0; x < count; ++x, out += jpeg_format_bytes[F]) {
            const uint8_t rgb[3] = {grey[x], grey[x], grey[x]};
            pixel_put<F>(rgb, out);
        }
    }
}

using JpegGreyRow = void (*)(const uint8_t* grey, uint8_t* out, int32_t count);
static constexpr std::array<JpegGreyRow, JPEG_FORMAT_COUNT> grey_rows =
    jpeg_each_format<JpegGreyRow>([](auto format) -> JpegGreyRow { return grey_row<decltype(format)::value>; });

void jpeg_grey_row(const uint8_t* grey, JpegFormat format, uint8_t* out, int32_t count) { grey_rows[format](grey, out, count); }

#if OMBREL_X86_VECTOR

// The SSE2 path: eight 16-bit lanes, the same split products as the AVX2 path below.
__attribute__((target("sse2"))) static inline void ycc_8_sse2(__m128i y, __m128i cb, __m128i cr, __m128i* r, __m128i* g, __m128i* b)
{
    const __m128i bias = _mm_set1_epi16(128);
    cb = _mm_sub_epi16(cb, bias);
    cr = _mm_sub_epi16(cr, bias);
    const __m128i r_term = _mm_add_epi16(cr, _mm_srai_epi16(_mm_mullo_epi16(cr, _mm_set1_epi16(205)), 9));
    const __m128i g_cr = _mm_add_epi16(cr, _mm_srai_epi16(_mm_mullo_epi16(cr, _mm_set1_epi16(-147)), 9));
    const __m128i g_cb = _mm_srai_epi16(_mm_mullo_epi16(cb, _mm_set1_epi16(176)), 9);
    const __m128i b_term = _mm_add_epi16(_mm_add_epi16(cb, cb), _mm_srai_epi16(_mm_mullo_epi16(cb, _mm_set1_epi16(-117)), 9));
    *r = _mm_add_epi16(y, r_term);
    *g = _mm_sub_epi16(_mm_sub_epi16(y, g_cr), g_cb);
    *b = _mm_add_epi16(y, b_term);
}

// Sixteen chroma bytes for pixels x .. x + 15 of a row: read as they are, or eight
// samples each repeated for two pixels.
__attribute__((target("sse2"))) static inline __m128i chroma_16_sse2(const uint8_t* chroma, int shift, int32_t x)
{
    if (shift == 0)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma + x));
    const __m128i half = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(chroma + (x >> 1)));
    return _mm_unpacklo_epi8(half, half);
}

// Pixels x .. x + 15 of a row to sixteen bytes each of R, G and B, clamped by packus.
__attribute__((target("sse2"))) static inline void ycc_16_sse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, int32_t x,
                                                              __m128i* r, __m128i* g, __m128i* b)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
    const __m128i cb8 = chroma_16_sse2(cb, shift, x);
    const __m128i cr8 = chroma_16_sse2(cr, shift, x);
    __m128i r_low, g_low, b_low, r_high, g_high, b_high;
    ycc_8_sse2(_mm_unpacklo_epi8(y8, zero), _mm_unpacklo_epi8(cb8, zero), _mm_unpacklo_epi8(cr8, zero), &r_low, &g_low, &b_low);
    ycc_8_sse2(_mm_unpackhi_epi8(y8, zero), _mm_unpackhi_epi8(cb8, zero), _mm_unpackhi_epi8(cr8, zero), &r_high, &g_high, &b_high);
    *r = _mm_packus_epi16(r_low, r_high);
    *g = _mm_packus_epi16(g_low, g_high);
    *b = _mm_packus_epi16(b_low, b_high);
}

// Four pixels R, G, B, 0 (one a 32-bit lane) to twelve bytes R, G, B, ...: each 64-bit
// half packs its two pixels into six bytes and is stored eight bytes wide, so every
// store writes two bytes past its pixels, which the next store or the row's tail
// overwrites.
__attribute__((target("sse2"))) static inline void store_4_sse2(__m128i rgbx, uint8_t* out)
{
    const __m128i low = _mm_and_si128(rgbx, _mm_set_epi32(0, 0xFFFFFF, 0, 0xFFFFFF));
    const __m128i packed = _mm_or_si128(low, _mm_slli_epi64(_mm_srli_epi64(rgbx, 32), 24));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 6), _mm_unpackhi_epi64(packed, packed));
}

// (R + G + B) / 3 of sixteen pixels: the sums (at most 765) in 16-bit lanes, and
// (sum * 21846) >> 16, which exceeds sum / 3 by sum / 98304, below 0.008, so it rounds
// down to the same whole number.
__attribute__((target("sse2"))) static inline __m128i grey_16_sse2(__m128i r, __m128i g, __m128i b)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i third = _mm_set1_epi16(21846);
    const __m128i low = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(r, zero), _mm_unpacklo_epi8(g, zero)), _mm_unpacklo_epi8(b, zero));
    const __m128i high = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(r, zero), _mm_unpackhi_epi8(g, zero)), _mm_unpackhi_epi8(b, zero));
    return _mm_packus_epi16(_mm_mulhi_epu16(low, third), _mm_mulhi_epu16(high, third));
}

// Sixteen pixels as B, G, R, 0xFF: 64 bytes.
__attribute__((target("sse2"))) static inline void screen_16_sse2(__m128i r, __m128i g, __m128i b, uint8_t* out)
{
    const __m128i opaque = _mm_set1_epi8(-1);
    const __m128i bg_low = _mm_unpacklo_epi8(b, g);
    const __m128i bg_high = _mm_unpackhi_epi8(b, g);
    const __m128i ra_low = _mm_unpacklo_epi8(r, opaque);
    const __m128i ra_high = _mm_unpackhi_epi8(r, opaque);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(bg_low, ra_low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi16(bg_low, ra_low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_unpacklo_epi16(bg_high, ra_high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48), _mm_unpackhi_epi16(bg_high, ra_high));
}

template <JpegFormat F>
__attribute__((target("sse2"))) static inline void ycc_row_sse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out,
                                                               int32_t count)
{
    // The RGB stores write two bytes past their pixels: with strictly fewer than count
    // pixels per step those land on a pixel the tail writes afterwards, never past the row.
    const int32_t spare = F == JPEG_FORMAT_RGB ? 1 : 0;
    int32_t x = 0;
    for (; x + 16 + spare <= count; x += 16) {
        __m128i r, g, b;
        ycc_16_sse2(y, cb, cr, shift, x, &r, &g, &b);
        uint8_t* pixels = out + static_cast<size_t>(x) * jpeg_format_bytes[F];
        if constexpr (F == JPEG_FORMAT_RGB) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i rg_low = _mm_unpacklo_epi8(r, g);
            const __m128i rg_high = _mm_unpackhi_epi8(r, g);
            const __m128i b0_low = _mm_unpacklo_epi8(b, zero);
            const __m128i b0_high = _mm_unpackhi_epi8(b, zero);
            store_4_sse2(_mm_unpacklo_epi16(rg_low, b0_low), pixels);
            store_4_sse2(_mm_unpackhi_epi16(rg_low, b0_low), pixels + 12);
            store_4_sse2(_mm_unpacklo_epi16(rg_high, b0_high), pixels + 24);
            store_4_sse2(_mm_unpackhi_epi16(rg_high, b0_high), pixels + 36);
        } else if constexpr (F == JPEG_FORMAT_GREY) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), grey_16_sse2(r, g, b));
        } else if constexpr (F == JPEG_FORMAT_SCREEN) {
            screen_16_sse2(r, g, b, pixels);
        } else {
            static_assert(jpeg_format_unknown<F>, "a pixel format without its SSE2 stores");
        }
    }
    ycc_pixels<F>(y, cb, cr, shift, out, x, count);
}

const JpegYccRows jpeg_ycc_rows_sse2 =
    jpeg_each_format<JpegYccRow>([](auto format) -> JpegYccRow { return ycc_row_sse2<decltype(format)::value>; });

// 16-bit lanes throughout. The products with 717, 365 and 907 would overflow 16 bits, so
// each is split into a whole multiple of 512 and a small rest; (cr * 512k + cr * m) >> 9
// is exactly cr * k + ((cr * m) >> 9):
//   (cr * 717) >> 9 = cr + ((cr * 205) >> 9)
//   (cr * 365) >> 9 = cr + ((cr * -147) >> 9)
//   (cb * 907) >> 9 = 2 cb + ((cb * -117) >> 9)
// and cb * 176 fits as it is. packus clamps to 0..255. Gives pixels x .. x + 15 of a
// row as sixteen bytes each of R, G and B.
__attribute__((target("avx2"))) static inline void ycc_16_avx2(const uint8_t* y_row, const uint8_t* cb_row, const uint8_t* cr_row, int shift,
                                                              int32_t x, __m128i* r, __m128i* g, __m128i* b)
{
    const __m256i y = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y_row + x)));
    const __m256i bias = _mm256_set1_epi16(128);
    const __m256i cb = _mm256_sub_epi16(_mm256_cvtepu8_epi16(chroma_16_sse2(cb_row, shift, x)), bias);
    const __m256i cr = _mm256_sub_epi16(_mm256_cvtepu8_epi16(chroma_16_sse2(cr_row, shift, x)), bias);
    const __m256i r_term = _mm256_add_epi16(cr, _mm256_srai_epi16(_mm256_mullo_epi16(cr, _mm256_set1_epi16(205)), 9));
    const __m256i g_cr = _mm256_add_epi16(cr, _mm256_srai_epi16(_mm256_mullo_epi16(cr, _mm256_set1_epi16(-147)), 9));
    const __m256i g_cb = _mm256_srai_epi16(_mm256_mullo_epi16(cb, _mm256_set1_epi16(176)), 9);
    const __m256i b_term = _mm256_add_epi16(_mm256_add_epi16(cb, cb), _mm256_srai_epi16(_mm256_mullo_epi16(cb, _mm256_set1_epi16(-117)), 9));
    const __m256i r16 = _mm256_add_epi16(y, r_term);
    const __m256i g16 = _mm256_sub_epi16(_mm256_sub_epi16(y, g_cr), g_cb);
    const __m256i b16 = _mm256_add_epi16(y, b_term);
    *r = _mm_packus_epi16(_mm256_castsi256_si128(r16), _mm256_extracti128_si256(r16, 1));
    *g = _mm_packus_epi16(_mm256_castsi256_si128(g16), _mm256_extracti128_si256(g16, 1));
    *b = _mm_packus_epi16(_mm256_castsi256_si128(b16), _mm256_extracti128_si256(b16, 1));
}

template <JpegFormat F>
__attribute__((target("avx2"))) static inline void ycc_row_avx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out,
                                                               int32_t count)
{
    int32_t x = 0;
    for (; x + 16 <= count; x += 16) {
        __m128i channel[3];
        ycc_16_avx2(y, cb, cr, shift, x, &channel[0], &channel[1], &channel[2]);
        uint8_t* pixels = out + static_cast<size_t>(x) * jpeg_format_bytes[F];
        if constexpr (F == JPEG_FORMAT_RGB) {
            for (int chunk = 0; chunk < 3; ++chunk) {
                __m128i bytes = _mm_setzero_si128();
                for (int c = 0; c < 3; ++c)
                    bytes = _mm_or_si128(bytes,
                                         _mm_shuffle_epi8(channel[c], _mm_load_si128(reinterpret_cast<const __m128i*>(jpeg_interleave_masks.mask[chunk][c]))));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 16 * chunk), bytes);
            }
        } else if constexpr (F == JPEG_FORMAT_GREY) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), grey_16_sse2(channel[0], channel[1], channel[2]));
        } else if constexpr (F == JPEG_FORMAT_SCREEN) {
            screen_16_sse2(channel[0], channel[1], channel[2], pixels);
        } else {
            static_assert(jpeg_format_unknown<F>, "a pixel format without its AVX2 stores");
        }
    }
    ycc_pixels<F>(y, cb, cr, shift, out, x, count);
}

const JpegYccRows jpeg_ycc_rows_avx2 =
    jpeg_each_format<JpegYccRow>([](auto format) -> JpegYccRow { return ycc_row_avx2<decltype(format)::value>; });

#endif
