#include "core/vector.h"

static VectorLevel vector_detect()
{
#if OMBREL_X86_VECTOR
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl"))
        return VECTOR_AVX512;
    if (__builtin_cpu_supports("avx2"))
        return VECTOR_AVX2;
    if (__builtin_cpu_supports("sse2"))
        return VECTOR_SSE2;
#elif OMBREL_WASM_VECTOR
    return VECTOR_WASM128;
#endif
    return VECTOR_PORTABLE;
}

VectorLevel vector_level()
{
    static const VectorLevel level = vector_detect();
    return level;
}
