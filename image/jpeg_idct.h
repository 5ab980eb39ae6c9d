// Inside the decoder: the inverse DCT with level shift and clamp, writing an 8 x 8 block
// of samples into a plane, as a scalar routine and an AVX2 one with the same results.
#pragma once
#include <cstdint>

// 64 dequantised values (natural order) to bytes (x >> 12) + 128 clamped, rows `stride`
// bytes apart. The block is left all zero, ready for the next one.
void jpeg_idct_store_scalar(int32_t* block, uint8_t* out, int32_t stride);
void jpeg_idct_store_avx2(int32_t* block, uint8_t* out, int32_t stride);
// A block whose only non-zero value is the DC term: both passes leave every sample equal
// to it, so the block is one byte repeated.
void jpeg_dc_store(int32_t dc, uint8_t* out, int32_t stride);
