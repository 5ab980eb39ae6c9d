// Inside the decoder: dequantisation with the AAN scale folded in, and the inverse DCT
// with level shift and clamp, writing an 8 x 8 block of samples into a plane, as a
// scalar routine and, on x86, SSE2, AVX2 and AVX-512 ones with the same results.
#pragma once
#include <cstdint>

#include "core/vector.h"

// T.81 Figure A.6: for natural position n (row-major), the coefficient's zig-zag index.
inline constexpr int32_t jpeg_zigzag_index[64] = {
    0,  1,  5,  6,  14, 15, 27, 28,
    2,  4,  7,  13, 16, 26, 29, 42,
    3,  8,  12, 17, 25, 30, 41, 43,
    9,  11, 18, 24, 31, 40, 44, 53,
    10, 19, 23, 32, 39, 45, 52, 54,
    20, 22, 33, 38, 46, 51, 55, 60,
    21, 34, 37, 47, 50, 56, 59, 61,
    35, 36, 48, 49, 57, 58, 62, 63,
};

// scale[n] = Q[zigzag_index[n]] * aan_scale[n / 8] * aan_scale[n % 8] modulo 2^32, for
// the quantisation table Q in file (zig-zag) order.
void jpeg_scale_build(const int32_t* quant, uint32_t* scale);

// 64 coefficients in natural order, dequantised as (scale[n] * coefficient) >> 9 with a
// 32-bit product (scale being the quantisation value times the two AAN factors), then
// transformed and stored as bytes (x >> 12) + 128 clamped, rows `stride` bytes apart.
// The block is left all zero, ready for the next one.
void jpeg_idct_store_scalar(int32_t* block, const uint32_t* scale, uint8_t* out, int32_t stride);
#if OMBREL_X86_VECTOR
void jpeg_idct_store_sse2(int32_t* block, const uint32_t* scale, uint8_t* out, int32_t stride);
void jpeg_idct_store_avx2(int32_t* block, const uint32_t* scale, uint8_t* out, int32_t stride);
#endif
// Two blocks with rows `stride` bytes apart, each with its own scale and place: two
// blocks of one component side by side (one scale, right_out = left_out + 8) or the two
// chroma blocks of an MCU. As two calls of jpeg_idct_store_scalar would; both are left
// all zero.
template <void (*store)(int32_t*, const uint32_t*, uint8_t*, int32_t)>
void jpeg_idct_store_pair(int32_t* left, int32_t* right, const uint32_t* left_scale, const uint32_t* right_scale, uint8_t* left_out,
                          uint8_t* right_out, int32_t stride)
{
    store(left, left_scale, left_out, stride);
    store(right, right_scale, right_out, stride);
}
#if OMBREL_X86_VECTOR
// The same in one pass on AVX-512 (jpeg_idct_avx512.cpp).
void jpeg_idct_store_pair_avx512(int32_t* left, int32_t* right, const uint32_t* left_scale, const uint32_t* right_scale, uint8_t* left_out,
                                 uint8_t* right_out, int32_t stride);
#endif
// A block whose only non-zero value is the dequantised DC term: both passes leave every
// sample equal to it, so the block is one byte repeated.
void jpeg_dc_store(int32_t dc, uint8_t* out, int32_t stride);
