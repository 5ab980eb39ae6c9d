// The AVX-512 colour rows: 64 pixels a step, with the split products and bytes of the
// AVX2 rows (jpeg_color.cpp). The arithmetic runs on 32 16-bit lanes, the even pixels and
// the odd ones apart; each channel is clamped and put back to bytes in pixel order, and
// the stores interleave them within 128-bit lanes (16 pixels each) before putting the
// lanes in place.
#include <cstddef>

#include "image/jpeg_avx512.h"
#include "image/jpeg_color.h"

#if OMBREL_X86_VECTOR

// What the chroma samples in 32 16-bit lanes add to Y (G: take away) before the clamp,
// with the formula's split products as in ycc_16_avx2.
struct YccTerms {
    __m512i r, g, b;
};
JPEG_AVX512 static inline YccTerms ycc_terms(__m512i cb_samples, __m512i cr_samples)
{
    const __m512i bias = _mm512_set1_epi16(128);
    const __m512i cb = _mm512_sub_epi16(cb_samples, bias);
    const __m512i cr = _mm512_sub_epi16(cr_samples, bias);
    const __m512i g_cr = _mm512_add_epi16(cr, _mm512_srai_epi16(_mm512_mullo_epi16(cr, _mm512_set1_epi16(-147)), 9));
    const __m512i g_cb = _mm512_srai_epi16(_mm512_mullo_epi16(cb, _mm512_set1_epi16(176)), 9);
    return {.r = _mm512_add_epi16(cr, _mm512_srai_epi16(_mm512_mullo_epi16(cr, _mm512_set1_epi16(205)), 9)),
            .g = _mm512_add_epi16(g_cr, g_cb),
            .b = _mm512_add_epi16(_mm512_add_epi16(cb, cb), _mm512_srai_epi16(_mm512_mullo_epi16(cb, _mm512_set1_epi16(-117)), 9))};
}

// One channel of 64 pixels as bytes in pixel order: the even and the odd pixels' values
// in 16-bit lanes, each clamped to 0..255, the odd ones moved to the high bytes.
JPEG_AVX512 static inline __m512i pixel_bytes(__m512i even, __m512i odd)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i top = _mm512_set1_epi16(255);
    return _mm512_or_si512(_mm512_min_epi16(_mm512_max_epi16(even, zero), top), _mm512_slli_epi16(_mm512_min_epi16(_mm512_max_epi16(odd, zero), top), 8));
}

// Pixels x .. x + 63 of a row as 64 bytes each of R, G and B, with no byte shuffle but
// chroma's widening. Pixel 2i sits in the low byte of 16-bit lane i and pixel 2i + 1 in
// its high byte, so masking and shifting the words give the even and the odd pixels'
// samples; with chroma repeated for two pixels, lane i of both halves shares sample i,
// whose terms are worked out once.
JPEG_AVX512 __attribute__((always_inline)) static inline void ycc_64(const uint8_t* y_row, const uint8_t* cb_row, const uint8_t* cr_row, int shift, int32_t x,
                                                                     __m512i* bytes)
{
    const __m512i low_bytes = _mm512_set1_epi16(0xFF);
    const __m512i y = _mm512_loadu_si512(y_row + x);
    const __m512i y_half[2] = {_mm512_and_si512(y, low_bytes), _mm512_srli_epi16(y, 8)};
    YccTerms terms[2];
    if (shift == 0) {
        const __m512i cb = _mm512_loadu_si512(cb_row + x);
        const __m512i cr = _mm512_loadu_si512(cr_row + x);
        terms[0] = ycc_terms(_mm512_and_si512(cb, low_bytes), _mm512_and_si512(cr, low_bytes));
        terms[1] = ycc_terms(_mm512_srli_epi16(cb, 8), _mm512_srli_epi16(cr, 8));
    } else {
        terms[0] = terms[1] = ycc_terms(_mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cb_row + (x >> 1)))),
                                        _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cr_row + (x >> 1)))));
    }
    bytes[0] = pixel_bytes(_mm512_add_epi16(y_half[0], terms[0].r), _mm512_add_epi16(y_half[1], terms[1].r));
    bytes[1] = pixel_bytes(_mm512_sub_epi16(y_half[0], terms[0].g), _mm512_sub_epi16(y_half[1], terms[1].g));
    bytes[2] = pixel_bytes(_mm512_add_epi16(y_half[0], terms[0].b), _mm512_add_epi16(y_half[1], terms[1].b));
}

// 64 pixels as R, G, B: 192 bytes. Each 128-bit lane interleaves its 16 pixels with the
// masks of jpeg_interleave_masks; chunk k of lane l is bytes 48 l + 16 k of the output,
// and the permutes put the twelve chunks in order, four to a store.
JPEG_AVX512 static inline void rgb_64(const __m512i* bytes, uint8_t* out)
{
    __m512i chunk[3];
    for (int k = 0; k < 3; ++k) {
        __m512i part[3];
        for (int c = 0; c < 3; ++c)
            part[c] = _mm512_shuffle_epi8(bytes[c], _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(jpeg_interleave_masks.mask[k][c]))));
        chunk[k] = _mm512_ternarylogic_epi32(part[0], part[1], part[2], 0xFE);
    }
    // Qword indices: 0..7 pick from the first operand, 8..15 from the second.
    const __m512i first = _mm512_permutex2var_epi64(chunk[0], _mm512_setr_epi64(0, 1, 8, 9, 0, 0, 2, 3), chunk[1]);
    const __m512i second = _mm512_permutex2var_epi64(chunk[1], _mm512_setr_epi64(2, 3, 0, 0, 12, 13, 4, 5), chunk[0]);
    const __m512i third = _mm512_permutex2var_epi64(chunk[2], _mm512_setr_epi64(4, 5, 14, 15, 0, 0, 6, 7), chunk[0]);
    _mm512_storeu_si512(out, _mm512_mask_permutexvar_epi64(first, 0x30, _mm512_setr_epi64(0, 0, 0, 0, 0, 1, 0, 0), chunk[2]));
    _mm512_storeu_si512(out + 64, _mm512_mask_permutexvar_epi64(second, 0x0C, _mm512_setr_epi64(0, 0, 2, 3, 0, 0, 0, 0), chunk[2]));
    _mm512_storeu_si512(out + 128, _mm512_mask_permutexvar_epi64(third, 0x30, _mm512_setr_epi64(0, 0, 0, 0, 6, 7, 0, 0), chunk[1]));
}

// 64 pixels as B, G, R, 0xFF: 256 bytes. quarter[k] holds pixels 4k .. 4k + 3 of each
// 128-bit lane; the store of pixels 16 m .. 16 m + 15 takes lane m of each quarter,
// gathered in two steps of 128-bit shuffles.
JPEG_AVX512 static inline void screen_64(const __m512i* bytes, uint8_t* out)
{
    const __m512i opaque = _mm512_set1_epi8(-1);
    const __m512i bg_low = _mm512_unpacklo_epi8(bytes[2], bytes[1]);
    const __m512i bg_high = _mm512_unpackhi_epi8(bytes[2], bytes[1]);
    const __m512i ra_low = _mm512_unpacklo_epi8(bytes[0], opaque);
    const __m512i ra_high = _mm512_unpackhi_epi8(bytes[0], opaque);
    const __m512i quarter[4] = {_mm512_unpacklo_epi16(bg_low, ra_low), _mm512_unpackhi_epi16(bg_low, ra_low), _mm512_unpacklo_epi16(bg_high, ra_high),
                                _mm512_unpackhi_epi16(bg_high, ra_high)};
    // Lanes 0, 1 (then 2, 3) of quarters 0 and 1, and of quarters 2 and 3.
    const __m512i front[2] = {_mm512_shuffle_i64x2(quarter[0], quarter[1], 0x44), _mm512_shuffle_i64x2(quarter[2], quarter[3], 0x44)};
    const __m512i back[2] = {_mm512_shuffle_i64x2(quarter[0], quarter[1], 0xEE), _mm512_shuffle_i64x2(quarter[2], quarter[3], 0xEE)};
    _mm512_storeu_si512(out, _mm512_shuffle_i64x2(front[0], front[1], 0x88));
    _mm512_storeu_si512(out + 64, _mm512_shuffle_i64x2(front[0], front[1], 0xDD));
    _mm512_storeu_si512(out + 128, _mm512_shuffle_i64x2(back[0], back[1], 0x88));
    _mm512_storeu_si512(out + 192, _mm512_shuffle_i64x2(back[0], back[1], 0xDD));
}

// Steps of 64 pixels, then the AVX2 row for the rest (its own steps of 16 and tail); grey
// output is the AVX2 row's alone.
template <JpegFormat F>
JPEG_AVX512 static void ycc_row_avx512(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t count)
{
    int32_t x = 0;
    if constexpr (F != JPEG_FORMAT_GREY) {
        for (; x + 64 <= count; x += 64) {
            __m512i bytes[3];
            ycc_64(y, cb, cr, shift, x, bytes);
            uint8_t* pixels = out + static_cast<size_t>(x) * jpeg_format_bytes[F];
            if constexpr (F == JPEG_FORMAT_RGB)
                rgb_64(bytes, pixels);
            else if constexpr (F == JPEG_FORMAT_SCREEN)
                screen_64(bytes, pixels);
            else
                static_assert(jpeg_format_unknown<F>, "a pixel format without its AVX-512 stores");
        }
    }
    jpeg_ycc_rows_avx2[F](y + x, cb + (x >> shift), cr + (x >> shift), shift, out + static_cast<size_t>(x) * jpeg_format_bytes[F], count - x);
}

const JpegYccRows jpeg_ycc_rows_avx512 =
    jpeg_each_format<JpegYccRow>([](auto format) -> JpegYccRow { return ycc_row_avx512<decltype(format)::value>; });

#endif
