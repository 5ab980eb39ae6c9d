// The two-pass inverse DCT: an AAN-style transform in 9-bit fixed point, five
// multiplications per pass of eight, all arithmetic wrapping at 32 bits as the format's
// integer rules define it (damaged files may overflow; the bytes must still be defined).
#include "image/jpeg_idct.h"

#include <cstring>

#include "image/jpeg.h"

#if OMBREL_X86_VECTOR
#include <immintrin.h>
#endif

static inline int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
static inline int32_t wrap_sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
// M(a, K) = (a * K) >> 9 with the product kept to 32 bits and an arithmetic shift.
static inline int32_t fixed_mul(int32_t a, int32_t k) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(k)) >> 9; }

// 512 * sqrt(2) * cos(k * pi / 16) rounded down, entry 0 being 512: the scaling the AAN
// transform needs on its inputs, folded into the dequantisation.
static constexpr int32_t aan_scale[8] = {512, 710, 668, 602, 512, 402, 277, 141};

void jpeg_scale_build(const int32_t* quant, uint32_t* scale)
{
    for (int n = 0; n < 64; ++n)
        scale[n] = static_cast<uint32_t>(quant[jpeg_zigzag_index[n]]) * static_cast<uint32_t>(aan_scale[n >> 3]) *
                   static_cast<uint32_t>(aan_scale[n & 7]);
}

// 512 * sqrt(2), 2 cos(pi/8), 2 (cos(pi/8) + cos(3pi/8)), 2 (cos(pi/8) - cos(3pi/8)).
static constexpr int32_t IDCT_724 = 724;
static constexpr int32_t IDCT_946 = 946;
static constexpr int32_t IDCT_1337 = 1337;
static constexpr int32_t IDCT_554 = 554;

static inline void idct_line(int32_t* x, int step)
{
    const int32_t x0 = x[0], x1 = x[step], x2 = x[2 * step], x3 = x[3 * step];
    const int32_t x4 = x[4 * step], x5 = x[5 * step], x6 = x[6 * step], x7 = x[7 * step];
    // With x1..x7 zero every output is x0: M(0, K) is 0 and all sums collapse.
    if ((x1 | x2 | x3 | x4 | x5 | x6 | x7) == 0) {
        for (int i = 1; i < 8; ++i)
            x[i * step] = x0;
        return;
    }
    const int32_t t10 = wrap_add(x0, x4);
    const int32_t t11 = wrap_sub(x0, x4);
    const int32_t t13 = wrap_add(x2, x6);
    const int32_t t12 = wrap_sub(fixed_mul(wrap_sub(x2, x6), IDCT_724), t13);
    const int32_t e0 = wrap_add(t10, t13);
    const int32_t e3 = wrap_sub(t10, t13);
    const int32_t e1 = wrap_add(t11, t12);
    const int32_t e2 = wrap_sub(t11, t12);
    const int32_t z13 = wrap_add(x5, x3);
    const int32_t z10 = wrap_sub(x5, x3);
    const int32_t z11 = wrap_add(x1, x7);
    const int32_t z12 = wrap_sub(x1, x7);
    const int32_t o7 = wrap_add(z11, z13);
    const int32_t z5 = fixed_mul(wrap_add(z12, z10), IDCT_946);
    const int32_t o6 = wrap_sub(wrap_sub(z5, fixed_mul(z10, IDCT_1337)), o7);
    const int32_t o5 = wrap_sub(fixed_mul(wrap_sub(z11, z13), IDCT_724), o6);
    const int32_t o4 = wrap_add(wrap_sub(fixed_mul(z12, IDCT_554), z5), o5);
    x[0] = wrap_add(e0, o7);
    x[7 * step] = wrap_sub(e0, o7);
    x[step] = wrap_add(e1, o6);
    x[6 * step] = wrap_sub(e1, o6);
    x[2 * step] = wrap_add(e2, o5);
    x[5 * step] = wrap_sub(e2, o5);
    x[4 * step] = wrap_add(e3, o4);
    x[3 * step] = wrap_sub(e3, o4);
}

void jpeg_idct(int32_t* block)
{
    for (int column = 0; column < 8; ++column)
        idct_line(block + column, 8);
    for (int row = 0; row < 8; ++row)
        idct_line(block + 8 * row, 1);
}

static inline uint8_t sample_byte(int32_t value)
{
    const int32_t shifted = (value >> 12) + 128;
    return static_cast<uint8_t>(shifted < 0 ? 0 : shifted > 255 ? 255 : shifted);
}

void jpeg_idct_store_scalar(int32_t* block, const uint32_t* scale, uint8_t* out, int32_t stride)
{
    for (int n = 0; n < 64; ++n)
        block[n] = static_cast<int32_t>(scale[n] * static_cast<uint32_t>(block[n])) >> 9;
    jpeg_idct(block);
    for (int row = 0; row < 8; ++row, out += stride)
        for (int column = 0; column < 8; ++column)
            out[column] = sample_byte(block[8 * row + column]);
    std::memset(block, 0, 64 * sizeof(int32_t));
}

void jpeg_dc_store(int32_t dc, uint8_t* out, int32_t stride)
{
    uint64_t row;
    std::memset(&row, sample_byte(dc), sizeof row);
    for (int i = 0; i < 8; ++i, out += stride)
        std::memcpy(out, &row, sizeof row);
}

#if OMBREL_X86_VECTOR

__attribute__((target("avx2"))) static inline __m256i mul(__m256i a, __m256i k)
{
    return _mm256_srai_epi32(_mm256_mullo_epi32(a, k), 9);
}

// The transform on eight vectors, lane j of vector k being input x_k of line j. With
// `upper_zero`, x[4..7] are known to be zero: those terms drop out, which changes no
// result (0 added, M(0, K) = 0), only the work.
template <bool upper_zero>
__attribute__((target("avx2"))) static inline void idct_lines_avx2(__m256i* x)
{
    const __m256i k724 = _mm256_set1_epi32(IDCT_724);
    const __m256i k946 = _mm256_set1_epi32(IDCT_946);
    const __m256i k1337 = _mm256_set1_epi32(IDCT_1337);
    const __m256i k554 = _mm256_set1_epi32(IDCT_554);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i x4 = upper_zero ? zero : x[4], x5 = upper_zero ? zero : x[5];
    const __m256i x6 = upper_zero ? zero : x[6], x7 = upper_zero ? zero : x[7];
    const __m256i t10 = upper_zero ? x[0] : _mm256_add_epi32(x[0], x4);
    const __m256i t11 = upper_zero ? x[0] : _mm256_sub_epi32(x[0], x4);
    const __m256i t13 = upper_zero ? x[2] : _mm256_add_epi32(x[2], x6);
    const __m256i t12 = _mm256_sub_epi32(mul(upper_zero ? x[2] : _mm256_sub_epi32(x[2], x6), k724), t13);
    const __m256i e0 = _mm256_add_epi32(t10, t13);
    const __m256i e3 = _mm256_sub_epi32(t10, t13);
    const __m256i e1 = _mm256_add_epi32(t11, t12);
    const __m256i e2 = _mm256_sub_epi32(t11, t12);
    const __m256i z13 = upper_zero ? x[3] : _mm256_add_epi32(x5, x[3]);
    const __m256i z10 = _mm256_sub_epi32(x5, x[3]);
    const __m256i z11 = upper_zero ? x[1] : _mm256_add_epi32(x[1], x7);
    const __m256i z12 = upper_zero ? x[1] : _mm256_sub_epi32(x[1], x7);
    const __m256i o7 = _mm256_add_epi32(z11, z13);
    const __m256i z5 = mul(_mm256_add_epi32(z12, z10), k946);
    const __m256i o6 = _mm256_sub_epi32(_mm256_sub_epi32(z5, mul(z10, k1337)), o7);
    const __m256i o5 = _mm256_sub_epi32(mul(_mm256_sub_epi32(z11, z13), k724), o6);
    const __m256i o4 = _mm256_add_epi32(_mm256_sub_epi32(mul(z12, k554), z5), o5);
    x[0] = _mm256_add_epi32(e0, o7);
    x[7] = _mm256_sub_epi32(e0, o7);
    x[1] = _mm256_add_epi32(e1, o6);
    x[6] = _mm256_sub_epi32(e1, o6);
    x[2] = _mm256_add_epi32(e2, o5);
    x[5] = _mm256_sub_epi32(e2, o5);
    x[4] = _mm256_add_epi32(e3, o4);
    x[3] = _mm256_sub_epi32(e3, o4);
}

__attribute__((target("avx2"))) static inline void transpose_avx2(__m256i* r)
{
    const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]);
    const __m256i t1 = _mm256_unpackhi_epi32(r[0], r[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]);
    const __m256i t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(r[4], r[5]);
    const __m256i t5 = _mm256_unpackhi_epi32(r[4], r[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(r[6], r[7]);
    const __m256i t7 = _mm256_unpackhi_epi32(r[6], r[7]);
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2);
    const __m256i u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3);
    const __m256i u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6);
    const __m256i u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7);
    const __m256i u7 = _mm256_unpackhi_epi64(t5, t7);
    r[0] = _mm256_permute2x128_si256(u0, u4, 0x20);
    r[1] = _mm256_permute2x128_si256(u1, u5, 0x20);
    r[2] = _mm256_permute2x128_si256(u2, u6, 0x20);
    r[3] = _mm256_permute2x128_si256(u3, u7, 0x20);
    r[4] = _mm256_permute2x128_si256(u0, u4, 0x31);
    r[5] = _mm256_permute2x128_si256(u1, u5, 0x31);
    r[6] = _mm256_permute2x128_si256(u2, u6, 0x31);
    r[7] = _mm256_permute2x128_si256(u3, u7, 0x31);
}

// Dequantisation, columns in parallel (vector k is row k), transpose, rows in parallel,
// transpose back;
// then >> 12, saturating packs to 16 bits, + 128 saturating, unsigned packs to bytes:
// the same clamp as the scalar rule.
__attribute__((target("avx2"))) void jpeg_idct_store_avx2(int32_t* block, const uint32_t* scale, uint8_t* out, int32_t stride)
{
    __m256i r[8];
    for (int i = 0; i < 8; ++i) {
        const __m256i coefficients = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 8 * i));
        const __m256i factors = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scale + 8 * i));
        r[i] = _mm256_srai_epi32(_mm256_mullo_epi32(coefficients, factors), 9);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(block + 8 * i), _mm256_setzero_si256());
    }
    // Rows 4..7 all zero leave the column pass's upper inputs zero; columns 4..7 all zero
    // stay zero through it and become the row pass's upper inputs.
    const __m256i lower_rows = _mm256_or_si256(_mm256_or_si256(r[4], r[5]), _mm256_or_si256(r[6], r[7]));
    const __m256i all_rows = _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(r[0], r[1]), _mm256_or_si256(r[2], r[3])), lower_rows);
    if (_mm256_testz_si256(lower_rows, lower_rows))
        idct_lines_avx2<true>(r);
    else
        idct_lines_avx2<false>(r);
    transpose_avx2(r);
    if (_mm256_testz_si256(all_rows, _mm256_setr_epi32(0, 0, 0, 0, -1, -1, -1, -1)))
        idct_lines_avx2<true>(r);
    else
        idct_lines_avx2<false>(r);
    transpose_avx2(r);
    const __m256i bias = _mm256_set1_epi16(128);
    __m256i rows16[4];
    for (int i = 0; i < 4; ++i) {
        const __m256i packed = _mm256_packs_epi32(_mm256_srai_epi32(r[2 * i], 12), _mm256_srai_epi32(r[2 * i + 1], 12));
        rows16[i] = _mm256_adds_epi16(_mm256_permute4x64_epi64(packed, 0xD8), bias);
    }
    // packus within 128-bit lanes: low lane rows 0, 2 (4, 6), high lane rows 1, 3 (5, 7).
    for (int i = 0; i < 2; ++i) {
        const __m256i bytes = _mm256_packus_epi16(rows16[2 * i], rows16[2 * i + 1]);
        const __m128i low = _mm256_castsi256_si128(bytes);
        const __m128i high = _mm256_extracti128_si256(bytes, 1);
        uint8_t* base = out + 4 * i * stride;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(base), low);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(base + stride), high);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(base + 2 * stride), _mm_unpackhi_epi64(low, low));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(base + 3 * stride), _mm_unpackhi_epi64(high, high));
    }
}

// SSE2 has no 32-bit low multiply: two 32 x 32 -> 64 multiplies of the even and the odd
// lanes, whose low halves are the wrapped products, put back together.
__attribute__((target("sse2"))) static inline __m128i mul_low_sse2(__m128i a, __m128i b)
{
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)), _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

__attribute__((target("sse2"))) static inline __m128i mul_sse2(__m128i a, __m128i k)
{
    return _mm_srai_epi32(mul_low_sse2(a, k), 9);
}

// The transform on eight vectors of four lanes, lane j of vector k being x_k of line j.
__attribute__((target("sse2"))) static inline void idct_lines_sse2(__m128i* x)
{
    const __m128i k724 = _mm_set1_epi32(IDCT_724);
    const __m128i k946 = _mm_set1_epi32(IDCT_946);
    const __m128i k1337 = _mm_set1_epi32(IDCT_1337);
    const __m128i k554 = _mm_set1_epi32(IDCT_554);
    const __m128i t10 = _mm_add_epi32(x[0], x[4]);
    const __m128i t11 = _mm_sub_epi32(x[0], x[4]);
    const __m128i t13 = _mm_add_epi32(x[2], x[6]);
    const __m128i t12 = _mm_sub_epi32(mul_sse2(_mm_sub_epi32(x[2], x[6]), k724), t13);
    const __m128i e0 = _mm_add_epi32(t10, t13);
    const __m128i e3 = _mm_sub_epi32(t10, t13);
    const __m128i e1 = _mm_add_epi32(t11, t12);
    const __m128i e2 = _mm_sub_epi32(t11, t12);
    const __m128i z13 = _mm_add_epi32(x[5], x[3]);
    const __m128i z10 = _mm_sub_epi32(x[5], x[3]);
    const __m128i z11 = _mm_add_epi32(x[1], x[7]);
    const __m128i z12 = _mm_sub_epi32(x[1], x[7]);
    const __m128i o7 = _mm_add_epi32(z11, z13);
    const __m128i z5 = mul_sse2(_mm_add_epi32(z12, z10), k946);
    const __m128i o6 = _mm_sub_epi32(_mm_sub_epi32(z5, mul_sse2(z10, k1337)), o7);
    const __m128i o5 = _mm_sub_epi32(mul_sse2(_mm_sub_epi32(z11, z13), k724), o6);
    const __m128i o4 = _mm_add_epi32(_mm_sub_epi32(mul_sse2(z12, k554), z5), o5);
    x[0] = _mm_add_epi32(e0, o7);
    x[7] = _mm_sub_epi32(e0, o7);
    x[1] = _mm_add_epi32(e1, o6);
    x[6] = _mm_sub_epi32(e1, o6);
    x[2] = _mm_add_epi32(e2, o5);
    x[5] = _mm_sub_epi32(e2, o5);
    x[4] = _mm_add_epi32(e3, o4);
    x[3] = _mm_sub_epi32(e3, o4);
}

// Transposes the 4 x 4 quarter a[0..3] (rows) into b[0..3].
__attribute__((target("sse2"))) static inline void transpose4_sse2(const __m128i* a, __m128i* b)
{
    const __m128i t0 = _mm_unpacklo_epi32(a[0], a[1]);
    const __m128i t1 = _mm_unpackhi_epi32(a[0], a[1]);
    const __m128i t2 = _mm_unpacklo_epi32(a[2], a[3]);
    const __m128i t3 = _mm_unpackhi_epi32(a[2], a[3]);
    b[0] = _mm_unpacklo_epi64(t0, t2);
    b[1] = _mm_unpackhi_epi64(t0, t2);
    b[2] = _mm_unpacklo_epi64(t1, t3);
    b[3] = _mm_unpackhi_epi64(t1, t3);
}

// The 8 x 8 block as two halves: left[k] holds columns 0..3 of row k, right[k] columns
// 4..7. Transposing swaps the off-diagonal quarters.
__attribute__((target("sse2"))) static inline void transpose_sse2(__m128i* left, __m128i* right)
{
    __m128i top_left[4], top_right[4], bottom_left[4], bottom_right[4];
    transpose4_sse2(left, top_left);
    transpose4_sse2(right, top_right);
    transpose4_sse2(left + 4, bottom_left);
    transpose4_sse2(right + 4, bottom_right);
    for (int i = 0; i < 4; ++i) {
        left[i] = top_left[i];
        right[i] = bottom_left[i];
        left[4 + i] = top_right[i];
        right[4 + i] = bottom_right[i];
    }
}

__attribute__((target("sse2"))) void jpeg_idct_store_sse2(int32_t* block, const uint32_t* scale, uint8_t* out, int32_t stride)
{
    __m128i left[8], right[8];
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < 8; ++i) {
        __m128i* row = reinterpret_cast<__m128i*>(block + 8 * i);
        const __m128i* factors = reinterpret_cast<const __m128i*>(scale + 8 * i);
        left[i] = _mm_srai_epi32(mul_low_sse2(_mm_loadu_si128(row), _mm_loadu_si128(factors)), 9);
        right[i] = _mm_srai_epi32(mul_low_sse2(_mm_loadu_si128(row + 1), _mm_loadu_si128(factors + 1)), 9);
        _mm_storeu_si128(row, zero);
        _mm_storeu_si128(row + 1, zero);
    }
    idct_lines_sse2(left);
    idct_lines_sse2(right);
    transpose_sse2(left, right);
    idct_lines_sse2(left);
    idct_lines_sse2(right);
    transpose_sse2(left, right);
    const __m128i bias = _mm_set1_epi16(128);
    for (int i = 0; i < 8; i += 2) {
        const __m128i upper = _mm_adds_epi16(_mm_packs_epi32(_mm_srai_epi32(left[i], 12), _mm_srai_epi32(right[i], 12)), bias);
        const __m128i lower = _mm_adds_epi16(_mm_packs_epi32(_mm_srai_epi32(left[i + 1], 12), _mm_srai_epi32(right[i + 1], 12)), bias);
        const __m128i bytes = _mm_packus_epi16(upper, lower);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i * stride), bytes);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (i + 1) * stride), _mm_unpackhi_epi64(bytes, bytes));
    }
}

#endif
