// Inside the decoder: the kernel table, the routines of the scan's hot loops for one
// vector level as function pointers. The best table the processor runs is picked once;
// the scan takes the picked one at its start and calls through it. Tests, benchmarks and
// the fuzz target pick lower levels to compare them; every level gives the same bytes.
#pragma once
#include <cstdint>

#include "core/vector.h"
#include "image/jpeg_color.h"

struct JpegKernels {
    VectorLevel needs;  // also the table's index: the decoder's paths are the levels
    // Dequantises, transforms and stores an 8 x 8 block as jpeg_idct_store_scalar does,
    // and leaves the block all zero.
    void (*idct_store)(int32_t* block, const uint32_t* scale, uint8_t* out, int32_t stride);
    // The same for two blocks at once (jpeg_idct_store_pair).
    void (*idct_store_pair)(int32_t* left, int32_t* right, const uint32_t* left_scale, const uint32_t* right_scale, uint8_t* left_out,
                            uint8_t* right_out, int32_t stride);
    // One row of Y, Cb, Cr planes to the pixels of each format: JPEG_FORMAT_COUNT
    // routines indexed by JpegFormat (jpeg_color.h).
    const JpegYccRow* ycc_row;
};

// The highest level this build holds and the processor runs; the decoder starts on it.
VectorLevel jpeg_best_level();
// The table of `level`, or of the highest level below it when this build or the
// processor lacks it.
const JpegKernels& jpeg_kernels_for(VectorLevel level);
// Makes jpeg_kernels_for(level) the table of every scan from now on; gives its level.
VectorLevel jpeg_select_kernels(VectorLevel level);
// The picked table and its level.
const JpegKernels& jpeg_kernels();
VectorLevel jpeg_selected_level();
