// Inside the decoder: Y, Cb, Cr to R, G, B, either for a row taken from the component
// planes (chroma read at x >> shift, which repeats each sample 2^shift times) or for a
// run of interleaved three-byte pixels in place. Scalar and, on x86, SSE2 and AVX2 give
// the same bytes, and none writes outside the row's count * 3 bytes.
#pragma once
#include <cstdint>

#include "image/jpeg_kernels.h"

void jpeg_ycc_row_scalar(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t count);
#if OMBREL_X86_VECTOR
void jpeg_ycc_row_sse2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t count);
void jpeg_ycc_row_avx2(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t count);
#endif
void jpeg_ycc_in_place(uint8_t* pixels, int32_t count);
