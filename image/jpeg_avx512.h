// Inside the decoder: what its AVX-512 kernel files (jpeg_idct_avx512.cpp,
// jpeg_color_avx512.cpp) include first, the intrinsics and the target their functions
// are compiled for, the processor features of VECTOR_AVX512.
#pragma once
#include "core/vector.h"

#if OMBREL_X86_VECTOR
// GCC 12's AVX-512 intrinsics fill their unused mask operand from an undefined vector,
// which it then reports as uninitialised once inlined; the operand is never read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#define JPEG_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))
#endif
