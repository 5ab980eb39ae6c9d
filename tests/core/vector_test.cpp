// The kernel pick of core/vector.h: a path this build or the processor lacks falls back to
// the highest path below it that both have, for tables shaped as the modules' are.
#include <gtest/gtest.h>

#include "core/vector.h"

namespace {

struct Table {
    VectorLevel needs;
};

// The frame's shape (two portable paths, then AVX2, or WebAssembly SIMD in the web build)
// and the decoder's (one path a level), each with the vector kernels and in a build
// without them.
constexpr Table frame_tables[] = {{VECTOR_PORTABLE}, {VECTOR_PORTABLE}, {VECTOR_AVX2}};
constexpr Table frame_wasm_tables[] = {{VECTOR_PORTABLE}, {VECTOR_PORTABLE}, {VECTOR_WASM128}};
constexpr Table frame_portable_tables[] = {{VECTOR_PORTABLE}, {VECTOR_PORTABLE}};
constexpr Table decoder_tables[] = {{VECTOR_PORTABLE}, {VECTOR_SSE2}, {VECTOR_AVX2}};
constexpr Table decoder_portable_tables[] = {{VECTOR_PORTABLE}};

struct PathCase {
    const char* tables;
    int32_t (*path)(VectorLevel processor, int32_t wanted);
    VectorLevel processor;
    int32_t wanted;
    int32_t taken;
};

constexpr auto frame = [](VectorLevel processor, int32_t wanted) { return vector_path(frame_tables, processor, wanted); };
constexpr auto frame_portable = [](VectorLevel processor, int32_t wanted) {
    return vector_path(frame_portable_tables, processor, wanted);
};
constexpr auto frame_wasm = [](VectorLevel processor, int32_t wanted) {
    return vector_path(frame_wasm_tables, processor, wanted);
};
constexpr auto decoder = [](VectorLevel processor, int32_t wanted) { return vector_path(decoder_tables, processor, wanted); };
constexpr auto decoder_portable = [](VectorLevel processor, int32_t wanted) {
    return vector_path(decoder_portable_tables, processor, wanted);
};

TEST(VectorPath, MissingPathFallsBackToBestBelow)
{
    const PathCase cases[] = {
        {"frame", frame, VECTOR_AVX2, 2, 2},
        {"frame", frame, VECTOR_AVX2, 1, 1},
        {"frame", frame, VECTOR_AVX2, 0, 0},
        {"frame", frame, VECTOR_SSE2, 2, 1},
        {"frame", frame, VECTOR_PORTABLE, 2, 1},
        {"frame", frame, VECTOR_PORTABLE, 0, 0},
        {"frame", frame, VECTOR_AVX2, 3, 2},
        {"frame wasm", frame_wasm, VECTOR_WASM128, 2, 2},
        {"frame wasm", frame_wasm, VECTOR_WASM128, 1, 1},
        {"frame wasm", frame_wasm, VECTOR_PORTABLE, 2, 1},
        {"frame portable", frame_portable, VECTOR_AVX2, 2, 1},
        {"frame portable", frame_portable, VECTOR_AVX2, 0, 0},
        {"decoder", decoder, VECTOR_AVX2, 2, 2},
        {"decoder", decoder, VECTOR_AVX2, 1, 1},
        {"decoder", decoder, VECTOR_SSE2, 2, 1},
        {"decoder", decoder, VECTOR_SSE2, 0, 0},
        {"decoder", decoder, VECTOR_PORTABLE, 2, 0},
        {"decoder", decoder, VECTOR_PORTABLE, 1, 0},
        {"decoder portable", decoder_portable, VECTOR_AVX2, 2, 0},
        {"decoder portable", decoder_portable, VECTOR_SSE2, 1, 0},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(c.path(c.processor, c.wanted), c.taken)
            << c.tables << " tables, processor level " << c.processor << ", path " << c.wanted;
}

}  // namespace
