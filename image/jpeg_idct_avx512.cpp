// The AVX-512 inverse DCT: two blocks at once, with the same 32-bit arithmetic and bytes
// as jpeg_idct_store_scalar. Lanes 0..7 of vector k hold row k of the left block, lanes
// 8..15 row k of the right one, so both passes serve the pair.
#include "image/jpeg_avx512.h"
#include "image/jpeg_idct.h"

#if OMBREL_X86_VECTOR

JPEG_AVX512 static inline __m512i mul(__m512i a, int32_t k) { return _mm512_srai_epi32(_mm512_mullo_epi32(a, _mm512_set1_epi32(k)), 9); }

// The transform of jpeg_idct_store_scalar on sixteen lines, input x_k of line j in lane j
// of x[k]. With `upper_zero`, x[4..7] are known to be zero: those terms drop out, which
// changes no result (0 added, M(0, K) = 0), only the work.
template <bool upper_zero>
JPEG_AVX512 static inline void idct_lines(__m512i* x)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i x4 = upper_zero ? zero : x[4], x5 = upper_zero ? zero : x[5];
    const __m512i x6 = upper_zero ? zero : x[6], x7 = upper_zero ? zero : x[7];
    const __m512i t10 = upper_zero ? x[0] : _mm512_add_epi32(x[0], x4);
    const __m512i t11 = upper_zero ? x[0] : _mm512_sub_epi32(x[0], x4);
    const __m512i t13 = upper_zero ? x[2] : _mm512_add_epi32(x[2], x6);
    const __m512i t12 = _mm512_sub_epi32(mul(upper_zero ? x[2] : _mm512_sub_epi32(x[2], x6), 724), t13);
    const __m512i e0 = _mm512_add_epi32(t10, t13);
    const __m512i e3 = _mm512_sub_epi32(t10, t13);
    const __m512i e1 = _mm512_add_epi32(t11, t12);
    const __m512i e2 = _mm512_sub_epi32(t11, t12);
    const __m512i z13 = upper_zero ? x[3] : _mm512_add_epi32(x5, x[3]);
    const __m512i z10 = _mm512_sub_epi32(x5, x[3]);
    const __m512i z11 = upper_zero ? x[1] : _mm512_add_epi32(x[1], x7);
    const __m512i z12 = upper_zero ? x[1] : _mm512_sub_epi32(x[1], x7);
    const __m512i o7 = _mm512_add_epi32(z11, z13);
    const __m512i z5 = mul(_mm512_add_epi32(z12, z10), 946);
    const __m512i o6 = _mm512_sub_epi32(_mm512_sub_epi32(z5, mul(z10, 1337)), o7);
    const __m512i o5 = _mm512_sub_epi32(mul(_mm512_sub_epi32(z11, z13), 724), o6);
    const __m512i o4 = _mm512_add_epi32(_mm512_sub_epi32(mul(z12, 554), z5), o5);
    x[0] = _mm512_add_epi32(e0, o7);
    x[7] = _mm512_sub_epi32(e0, o7);
    x[1] = _mm512_add_epi32(e1, o6);
    x[6] = _mm512_sub_epi32(e1, o6);
    x[2] = _mm512_add_epi32(e2, o5);
    x[5] = _mm512_sub_epi32(e2, o5);
    x[4] = _mm512_add_epi32(e3, o4);
    x[3] = _mm512_sub_epi32(e3, o4);
}

// Transposes the 8 x 8 block in each half of the eight vectors.
JPEG_AVX512 static inline void transpose(__m512i* r)
{
    __m512i t[8], u[8];
    for (int i = 0; i < 4; ++i) {
        t[2 * i] = _mm512_unpacklo_epi32(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm512_unpackhi_epi32(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 2; ++i) {
        u[4 * i] = _mm512_unpacklo_epi64(t[4 * i], t[4 * i + 2]);
        u[4 * i + 1] = _mm512_unpackhi_epi64(t[4 * i], t[4 * i + 2]);
        u[4 * i + 2] = _mm512_unpacklo_epi64(t[4 * i + 1], t[4 * i + 3]);
        u[4 * i + 3] = _mm512_unpackhi_epi64(t[4 * i + 1], t[4 * i + 3]);
    }
    // Row k takes the 128-bit quarters of u[k % 4] and u[k % 4 + 4] from each half: the
    // low quarters for rows 0..3, the high ones for rows 4..7.
    const __m512i low = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
    const __m512i high = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
    for (int k = 0; k < 4; ++k) {
        r[k] = _mm512_permutex2var_epi64(u[k], low, u[k + 4]);
        r[k + 4] = _mm512_permutex2var_epi64(u[k], high, u[k + 4]);
    }
}

JPEG_AVX512 void jpeg_idct_store_pair_avx512(int32_t* left, int32_t* right, const uint32_t* left_scale, const uint32_t* right_scale,
                                             uint8_t* left_out, uint8_t* right_out, int32_t stride)
{
    __m512i r[8];
    const __m256i zero = _mm256_setzero_si256();
    for (int k = 0; k < 8; ++k) {
        auto* a = reinterpret_cast<__m256i*>(left + 8 * k);
        auto* b = reinterpret_cast<__m256i*>(right + 8 * k);
        const __m512i coefficients = _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_loadu_si256(a)), _mm256_loadu_si256(b), 1);
        const __m512i factors = _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(left_scale + 8 * k))),
                                                   _mm256_loadu_si256(reinterpret_cast<const __m256i*>(right_scale + 8 * k)), 1);
        r[k] = _mm512_srai_epi32(_mm512_mullo_epi32(coefficients, factors), 9);
        _mm256_storeu_si256(a, zero);
        _mm256_storeu_si256(b, zero);
    }
    // Rows 4..7 all zero leave the column pass's upper inputs zero; columns 4..7 all zero
    // stay zero through it and become the row pass's upper inputs.
    const __m512i lower_rows = _mm512_or_si512(_mm512_or_si512(r[4], r[5]), _mm512_or_si512(r[6], r[7]));
    const __m512i all_rows = _mm512_or_si512(_mm512_or_si512(_mm512_or_si512(r[0], r[1]), _mm512_or_si512(r[2], r[3])), lower_rows);
    if (_mm512_test_epi32_mask(lower_rows, lower_rows) == 0)
        idct_lines<true>(r);
    else
        idct_lines<false>(r);
    transpose(r);
    if ((_mm512_test_epi32_mask(all_rows, all_rows) & 0xF0F0) == 0)
        idct_lines<true>(r);
    else
        idct_lines<false>(r);
    // Vector k now holds column k of both blocks, lanes 0..7 the left block's rows. >> 12,
    // saturated to 16 bits, + 128 saturating, saturated to bytes (the scalar clamp) packs
    // columns 0..3 into one vector and 4..7 into another: each 128-bit lane holds four rows
    // (lane 0 the left block's rows 0..3, lane 1 its rows 4..7, lanes 2 and 3 the right
    // block's), column after column. A byte shuffle turns each lane's 4 x 4 bytes to rows,
    // and interleaving the two halves' rows gives two whole rows in each 128-bit lane.
    const __m512i bias = _mm512_set1_epi16(128);
    __m512i words[4];
    for (int k = 0; k < 4; ++k)
        words[k] = _mm512_adds_epi16(_mm512_packs_epi32(_mm512_srai_epi32(r[2 * k], 12), _mm512_srai_epi32(r[2 * k + 1], 12)), bias);
    const __m512i to_rows = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
    const __m512i left_half = _mm512_shuffle_epi8(_mm512_packus_epi16(words[0], words[1]), to_rows);
    const __m512i right_half = _mm512_shuffle_epi8(_mm512_packus_epi16(words[2], words[3]), to_rows);
    const __m512i even = _mm512_unpacklo_epi32(left_half, right_half);  // rows 0, 1 of each four
    const __m512i odd = _mm512_unpackhi_epi32(left_half, right_half);   // rows 2, 3
    const auto store_lane = [stride](__m128i rows, uint8_t* out) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), rows);
        _mm_storeh_pd(reinterpret_cast<double*>(out + stride), _mm_castsi128_pd(rows));
    };
    store_lane(_mm512_castsi512_si128(even), left_out);
    store_lane(_mm512_castsi512_si128(odd), left_out + 2 * stride);
    store_lane(_mm512_extracti32x4_epi32(even, 1), left_out + 4 * stride);
    store_lane(_mm512_extracti32x4_epi32(odd, 1), left_out + 6 * stride);
    store_lane(_mm512_extracti32x4_epi32(even, 2), right_out);
    store_lane(_mm512_extracti32x4_epi32(odd, 2), right_out + 2 * stride);
    store_lane(_mm512_extracti32x4_epi32(even, 3), right_out + 4 * stride);
    store_lane(_mm512_extracti32x4_epi32(odd, 3), right_out + 6 * stride);
}

#endif
