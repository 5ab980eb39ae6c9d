// Inside the decoder: its WebAssembly SIMD kernels (jpeg_idct_wasm.cpp, jpeg_color_wasm.cpp),
// which the kernel table (jpeg_kernels.cpp) lists at VECTOR_WASM128 on a web build with
// SIMD on. Each gives the bytes of its scalar routine.
#pragma once
#include <cstdint>

#include "core/vector.h"
#include "image/jpeg_color.h"

#if OMBREL_WASM_VECTOR
// As jpeg_idct_store_scalar (jpeg_idct.h).
void jpeg_idct_store_wasm(int32_t* block, const uint32_t* scale, uint8_t* out, int32_t stride);
// As jpeg_ycc_rows_scalar (jpeg_color.h).
extern const JpegYccRows jpeg_ycc_rows_wasm;
#endif
