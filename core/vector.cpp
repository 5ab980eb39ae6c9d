#include "core/vector.h"

bool vector_has_sse2()
{
#if OMBREL_X86_VECTOR
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
#else
    return false;
#endif
}

bool vector_has_avx2()
{
#if OMBREL_X86_VECTOR
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}
