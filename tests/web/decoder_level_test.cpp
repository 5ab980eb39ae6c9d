// The web build's decoder starts on its WebAssembly SIMD kernels, so that the kernel tests
// beside it (jpeg_steps_test.cpp, every level up to the best) prove them.
#include <gtest/gtest.h>

#include "image/jpeg_kernels.h"

TEST(WebDecoder, StartsOnTheSimdKernels)
{
    EXPECT_EQ(OMBREL_WASM_VECTOR, 1);
    EXPECT_EQ(jpeg_best_level(), VECTOR_WASM128);
    EXPECT_EQ(jpeg_selected_level(), VECTOR_WASM128);
}
