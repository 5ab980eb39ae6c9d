// The vector units as a build and a processor offer them, and the kernel tables picked
// by them. OMBREL_X86_VECTOR is 1 when the x86 kernels (SSE2, AVX2) of the decoder and the
// frame are compiled (and the decoder's AVX-512 ones): an x86 processor and the build's
// OMBREL_VECTOR option on. OMBREL_WASM_VECTOR is 1 when the WebAssembly SIMD kernels are:
// a web build compiled with -msimd128 and the option on; the browser's level is then known
// at build time. Elsewhere (arm64, or the option off) only the portable kernels are, and
// no vector header is included. The decoder (image/jpeg_kernels.cpp) and the frame
// (app/frame_kernels.cpp) pick their kernels through VectorKernels.
#pragma once
#include <cstddef>
#include <cstdint>

#if OMBREL_VECTOR && (defined(__x86_64__) || defined(__i386__))
#define OMBREL_X86_VECTOR 1
#else
#define OMBREL_X86_VECTOR 0
#endif
#if OMBREL_VECTOR && defined(__wasm_simd128__)
#define OMBREL_WASM_VECTOR 1
#else
#define OMBREL_WASM_VECTOR 0
#endif

// What a kernel needs of the processor, in rising order: each level runs the kernels of
// the levels below it. VECTOR_WASM128, WebAssembly's 128-bit SIMD, ranks with SSE2: a
// build holds the kernels of one or the other, never both. VECTOR_AVX512 is AVX2 with
// AVX-512 F, BW and VL.
enum VectorLevel : int32_t {
    VECTOR_PORTABLE = 0,
    VECTOR_SSE2 = 1,
    VECTOR_WASM128 = 1,
    VECTOR_AVX2 = 2,
    VECTOR_AVX512 = 3,
};

// The highest level whose kernels this build compiles and the processor runs, found once
// on x86 and fixed by the build on WebAssembly: VECTOR_PORTABLE without vector kernels.
VectorLevel vector_level();

// A module's kernel tables are an array indexed by path, one table for each path this
// build holds, each naming in `needs` the level its kernels need; path 0 needs none. The
// path run for `wanted` on a processor of `level` is wanted itself, or the highest path
// below it that the build holds and the processor runs.
template <typename Kernels, size_t Count>
constexpr int32_t vector_path(const Kernels (&tables)[Count], VectorLevel level, int32_t wanted)
{
    int32_t path = wanted < int32_t(Count) ? wanted : int32_t(Count) - 1;
    while (path > 0 && tables[path].needs > level)
        --path;
    return path;
}

// A module's kernel tables and the path it draws with: the best path of this processor
// from the start, until select picks another.
template <typename Kernels, size_t Count>
class VectorKernels {
public:
    explicit VectorKernels(const Kernels (&tables)[Count]) : tables_(tables), picked_(best()) {}
    // The highest path the build holds and the processor runs.
    int32_t best() const { return path_for(int32_t(Count)); }
    int32_t path_for(int32_t wanted) const { return vector_path(tables_, vector_level(), wanted); }
    const Kernels& table_for(int32_t wanted) const { return tables_[path_for(wanted)]; }
    // Draws with the table of path_for(wanted) from now on; gives the path taken.
    int32_t select(int32_t wanted) { return picked_ = path_for(wanted); }
    int32_t selected() const { return picked_; }
    const Kernels& picked() const { return tables_[picked_]; }

private:
    const Kernels (&tables_)[Count];
    int32_t picked_;
};
