// The decoder's kernel tables, one per level this build holds, indexed by level, and
// the picked one.
#include "image/jpeg_kernels.h"

#include "image/jpeg_color.h"
#include "image/jpeg_idct.h"

static constexpr JpegKernels jpeg_tables[] = {
    {.level = JPEG_SIMD_SCALAR, .idct_store = jpeg_idct_store_scalar, .ycc_row = jpeg_ycc_rows_scalar},
#if OMBREL_X86_VECTOR
    {.level = JPEG_SIMD_SSE2, .idct_store = jpeg_idct_store_sse2, .ycc_row = jpeg_ycc_rows_sse2},
    {.level = JPEG_SIMD_AVX2, .idct_store = jpeg_idct_store_avx2, .ycc_row = jpeg_ycc_rows_avx2},
#endif
};
static_assert([] {
    for (int level = 0; level < static_cast<int>(sizeof jpeg_tables / sizeof jpeg_tables[0]); ++level)
        if (jpeg_tables[level].level != level)
            return false;
    return true;
}());

JpegSimd jpeg_simd_best()
{
    if (vector_has_avx2())
        return JPEG_SIMD_AVX2;
    return vector_has_sse2() ? JPEG_SIMD_SSE2 : JPEG_SIMD_SCALAR;
}

const JpegKernels& jpeg_kernels_for(JpegSimd level)
{
    const JpegSimd best = jpeg_simd_best();
    return jpeg_tables[level < best ? level : best];
}

static const JpegKernels* jpeg_picked = &jpeg_kernels_for(jpeg_simd_best());

JpegSimd jpeg_select_kernels(JpegSimd level)
{
    jpeg_picked = &jpeg_kernels_for(level);
    return jpeg_picked->level;
}

const JpegKernels& jpeg_kernels() { return *jpeg_picked; }
