// The x86 vector units as a build and a processor offer them. OMBREL_X86_VECTOR is 1 when
// the x86 kernels (SSE2, AVX2) of the decoder and the frame are compiled: an x86 processor
// and the build's OMBREL_VECTOR option on. Elsewhere (arm64, WebAssembly, or the option
// off) only the portable kernels are, and no x86 header is included.
#pragma once

#if OMBREL_VECTOR && (defined(__x86_64__) || defined(__i386__))
#define OMBREL_X86_VECTOR 1
#else
#define OMBREL_X86_VECTOR 0
#endif

// What the processor runs of the compiled kernels: always false without them.
bool vector_has_sse2();
bool vector_has_avx2();
