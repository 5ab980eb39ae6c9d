// Inside the decoder: a row taken from the component planes to the pixels of each output
// format. Y, Cb, Cr rows (chroma read at x >> shift, which repeats each sample 2^shift
// times) become R, G, B, one byte (R + G + B) / 3, or B, G, R, 0xFF; scalar and, on x86,
// SSE2 and AVX2 give the same bytes, and none writes outside the row's count pixels. A
// grey row becomes the same formats with R = G = B.
#pragma once
#include <cstdint>

#include "image/jpeg.h"
#include "image/jpeg_kernels.h"

void jpeg_ycc_rgb_scalar(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t count);
void jpeg_ycc_grey_scalar(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t count);
void jpeg_ycc_screen_scalar(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t count);
#if OMBREL_X86_VECTOR
void jpeg_ycc_rgb_sse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t count);
void jpeg_ycc_grey_sse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t count);
void jpeg_ycc_screen_sse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t count);
void jpeg_ycc_rgb_avx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t count);
void jpeg_ycc_grey_avx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t count);
void jpeg_ycc_screen_avx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t count);
#endif
void jpeg_grey_row(const uint8_t* grey, JpegFormat format, uint8_t* out, int32_t count);
