// Colour conversion with the constants 512 times 1.402, 0.71414, 0.34414 and 1.772,
// rounded down, and arithmetic shifts:
//   R = Y + ((cr * 717) >> 9), G = Y - ((cr * 365) >> 9) - ((cb * 176) >> 9),
//   B = Y + ((cb * 907) >> 9), with cb = Cb - 128, cr = Cr - 128, each clamped to 0..255.
#include "image/jpeg_color.h"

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

static inline void ycc_pixel(int32_t y, int32_t cb, int32_t cr, uint8_t* out)
{
    const ColourTables& t = colour_tables;
    const uint8_t* clamp = t.clamp + 256;
    out[0] = clamp[y + t.r_cr[cr]];
    out[1] = clamp[y - t.g_cr[cr] - t.g_cb[cb]];
    out[2] = clamp[y + t.b_cb[cb]];
}

void jpeg_ycc_row_scalar(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t count)
{
    for (int32_t x = 0; x < count; ++x, out += 3)
        ycc_pixel(y[x], cb[x >> shift], cr[x >> shift], out);
}

void jpeg_ycc_in_place(uint8_t* pixels, int32_t count)
{
    for (int32_t i = 0; i < count; ++i, pixels += 3)
        ycc_pixel(pixels[0], pixels[1], pixels[2], pixels);
}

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

__attribute__((target("sse2"))) void jpeg_ycc_row_sse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out,
                                                      int32_t count)
{
    const __m128i zero = _mm_setzero_si128();
    int32_t x = 0;
    // Strictly fewer than count: the last store's two extra bytes land on a pixel the
    // tail writes afterwards, never past the row.
    for (; x + 16 < count; x += 16, out += 48) {
        const __m128i y8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
        __m128i cb8, cr8;
        if (shift == 0) {
            cb8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + x));
            cr8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + x));
        } else {
            const __m128i cb_half = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + (x >> 1)));
            const __m128i cr_half = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + (x >> 1)));
            cb8 = _mm_unpacklo_epi8(cb_half, cb_half);
            cr8 = _mm_unpacklo_epi8(cr_half, cr_half);
        }
        __m128i r_low, g_low, b_low, r_high, g_high, b_high;
        ycc_8_sse2(_mm_unpacklo_epi8(y8, zero), _mm_unpacklo_epi8(cb8, zero), _mm_unpacklo_epi8(cr8, zero), &r_low, &g_low, &b_low);
        ycc_8_sse2(_mm_unpackhi_epi8(y8, zero), _mm_unpackhi_epi8(cb8, zero), _mm_unpackhi_epi8(cr8, zero), &r_high, &g_high, &b_high);
        const __m128i r = _mm_packus_epi16(r_low, r_high);
        const __m128i g = _mm_packus_epi16(g_low, g_high);
        const __m128i b = _mm_packus_epi16(b_low, b_high);
        const __m128i rg_low = _mm_unpacklo_epi8(r, g);
        const __m128i rg_high = _mm_unpackhi_epi8(r, g);
        const __m128i b0_low = _mm_unpacklo_epi8(b, zero);
        const __m128i b0_high = _mm_unpackhi_epi8(b, zero);
        store_4_sse2(_mm_unpacklo_epi16(rg_low, b0_low), out);
        store_4_sse2(_mm_unpackhi_epi16(rg_low, b0_low), out + 12);
        store_4_sse2(_mm_unpacklo_epi16(rg_high, b0_high), out + 24);
        store_4_sse2(_mm_unpackhi_epi16(rg_high, b0_high), out + 36);
    }
    for (; x < count; ++x, out += 3)
        ycc_pixel(y[x], cb[x >> shift], cr[x >> shift], out);
}

// pshufb masks that interleave 16 R, 16 G and 16 B bytes into 48 bytes R, G, B, ...:
// output chunk k (16 bytes) takes from channel c the bytes whose position is c mod 3.
struct InterleaveMasks {
    alignas(16) uint8_t mask[3][3][16];  // [chunk][channel][byte]
};
static constexpr InterleaveMasks interleave_masks = [] {
    InterleaveMasks masks{};
    for (int chunk = 0; chunk < 3; ++chunk)
        for (int channel = 0; channel < 3; ++channel)
            for (int j = 0; j < 16; ++j) {
                const int position = 16 * chunk + j;
                masks.mask[chunk][channel][j] = static_cast<uint8_t>(position % 3 == channel ? position / 3 : 0x80);
            }
    return masks;
}();

// 16-bit lanes throughout. The products with 717, 365 and 907 would overflow 16 bits, so
// each is split into a whole multiple of 512 and a small rest; (cr * 512k + cr * m) >> 9
// is exactly cr * k + ((cr * m) >> 9):
//   (cr * 717) >> 9 = cr + ((cr * 205) >> 9)
//   (cr * 365) >> 9 = cr + ((cr * -147) >> 9)
//   (cb * 907) >> 9 = 2 cb + ((cb * -117) >> 9)
// and cb * 176 fits as it is. packus clamps to 0..255.
__attribute__((target("avx2"))) static inline void ycc_16_avx2(__m256i y, __m256i cb, __m256i cr, uint8_t* out)
{
    const __m256i bias = _mm256_set1_epi16(128);
    cb = _mm256_sub_epi16(cb, bias);
    cr = _mm256_sub_epi16(cr, bias);
    const __m256i r_term = _mm256_add_epi16(cr, _mm256_srai_epi16(_mm256_mullo_epi16(cr, _mm256_set1_epi16(205)), 9));
    const __m256i g_cr = _mm256_add_epi16(cr, _mm256_srai_epi16(_mm256_mullo_epi16(cr, _mm256_set1_epi16(-147)), 9));
    const __m256i g_cb = _mm256_srai_epi16(_mm256_mullo_epi16(cb, _mm256_set1_epi16(176)), 9);
    const __m256i b_term = _mm256_add_epi16(_mm256_add_epi16(cb, cb), _mm256_srai_epi16(_mm256_mullo_epi16(cb, _mm256_set1_epi16(-117)), 9));
    const __m256i r16 = _mm256_add_epi16(y, r_term);
    const __m256i g16 = _mm256_sub_epi16(_mm256_sub_epi16(y, g_cr), g_cb);
    const __m256i b16 = _mm256_add_epi16(y, b_term);
    const __m128i channel[3] = {
        _mm_packus_epi16(_mm256_castsi256_si128(r16), _mm256_extracti128_si256(r16, 1)),
        _mm_packus_epi16(_mm256_castsi256_si128(g16), _mm256_extracti128_si256(g16, 1)),
        _mm_packus_epi16(_mm256_castsi256_si128(b16), _mm256_extracti128_si256(b16, 1)),
    };
    for (int chunk = 0; chunk < 3; ++chunk) {
        __m128i bytes = _mm_setzero_si128();
        for (int c = 0; c < 3; ++c)
            bytes = _mm_or_si128(bytes, _mm_shuffle_epi8(channel[c], _mm_load_si128(reinterpret_cast<const __m128i*>(interleave_masks.mask[chunk][c]))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * chunk), bytes);
    }
}

__attribute__((target("avx2"))) void jpeg_ycc_row_avx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out,
                                                      int32_t count)
{
    int32_t x = 0;
    for (; x + 16 <= count; x += 16, out += 48) {
        const __m256i y16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x)));
        __m128i cb8, cr8;
        if (shift == 0) {
            cb8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + x));
            cr8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + x));
        } else {
            // Eight chroma samples, each repeated for two pixels.
            const __m128i cb_half = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb + (x >> 1)));
            const __m128i cr_half = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr + (x >> 1)));
            cb8 = _mm_unpacklo_epi8(cb_half, cb_half);
            cr8 = _mm_unpacklo_epi8(cr_half, cr_half);
        }
        ycc_16_avx2(y16, _mm256_cvtepu8_epi16(cb8), _mm256_cvtepu8_epi16(cr8), out);
    }
    for (; x < count; ++x, out += 3)
        ycc_pixel(y[x], cb[x >> shift], cr[x >> shift], out);
}

#endif
