// The decoder's kernel tables, one per level this build holds, indexed by level, and
// the picked one.
#include "image/jpeg_kernels.h"

#include "image/jpeg_idct.h"
#include "image/jpeg_wasm.h"

// Rows run from the portable level upwards, and the x86 and WebAssembly rows are alternatives, so
// level 1 is SSE2 in one build and WASM128 in the other. Most rows make their pair routine from
// their own single-block one; the AVX-512 row has its own pair routine and borrows AVX2's for a
// lone block.
static constexpr JpegKernels jpeg_tables[] = {
    {.needs = VECTOR_PORTABLE,
     .idct_store = jpeg_idct_store_scalar,
     .idct_store_pair = jpeg_idct_store_pair<jpeg_idct_store_scalar>,
     .ycc_row = jpeg_ycc_rows_scalar.data()},
#if OMBREL_X86_VECTOR
    {.needs = VECTOR_SSE2,
     .idct_store = jpeg_idct_store_sse2,
     .idct_store_pair = jpeg_idct_store_pair<jpeg_idct_store_sse2>,
     .ycc_row = jpeg_ycc_rows_sse2.data()},
    {.needs = VECTOR_AVX2,
     .idct_store = jpeg_idct_store_avx2,
     .idct_store_pair = jpeg_idct_store_pair<jpeg_idct_store_avx2>,
     .ycc_row = jpeg_ycc_rows_avx2.data()},
    {.needs = VECTOR_AVX512,
     .idct_store = jpeg_idct_store_avx2,
     .idct_store_pair = jpeg_idct_store_pair_avx512,
     .ycc_row = jpeg_ycc_rows_avx512.data()},
#elif OMBREL_WASM_VECTOR
    {.needs = VECTOR_WASM128,
     .idct_store = jpeg_idct_store_wasm,
     .idct_store_pair = jpeg_idct_store_pair<jpeg_idct_store_wasm>,
     .ycc_row = jpeg_ycc_rows_wasm.data()},
#endif
};
// Stops the build when a row is out of place: with the SSE2 and AVX2 rows swapped, row 1 would
// need level 2.
static_assert([] {
    for (int level = 0; level < static_cast<int>(sizeof jpeg_tables / sizeof jpeg_tables[0]); ++level)
        if (jpeg_tables[level].needs != level)
            return false;
    return true;
}());

static VectorKernels jpeg_picker(jpeg_tables);

VectorLevel jpeg_best_level() { return VectorLevel(jpeg_picker.best()); }

const JpegKernels& jpeg_kernels_for(VectorLevel level) { return jpeg_picker.table_for(level); }

// A scan copies the picked table into its state when it starts, so a pick made during a scan takes
// effect from the next one.
VectorLevel jpeg_select_kernels(VectorLevel level) { return VectorLevel(jpeg_picker.select(level)); }

const JpegKernels& jpeg_kernels() { return jpeg_picker.picked(); }

VectorLevel jpeg_selected_level() { return VectorLevel(jpeg_picker.selected()); }
