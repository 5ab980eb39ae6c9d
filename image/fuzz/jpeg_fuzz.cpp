// libFuzzer target for the JPEG decoder: every input runs through the engine's decoder at
// each vector level and through the reference decoder, which must agree on refusing or
// on every byte. Frames over a quarter megapixel are decoded only when the input is small
// enough to make that quick, so that time goes to variety rather than size.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/mem.h"
#include "image/jpeg.h"
#include "image/jpeg_kernels.h"
#include "image/reference/jpeg_reference.h"

static constexpr uint32_t FUZZ_PIXEL_LIMIT = 512 * 512;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Held for the whole run: the tracked lists never empty, so no marker file is
    // created and removed with every input.
    mem_alloc(MEM_DYNAMIC, 1, "fuzz");
    mem_alloc(MEM_STORAGE, 1, "fuzz");
    return 0;
}

static size_t fuzz_output_size(const JpegDecoder& state)
{
    return static_cast<size_t>(state.width) * state.height * state.component_count;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!stream)
        return 0;
    if (jpeg_begin(stream)) {
        const int ok = jpeg_read_headers();
        jpeg_end();
        if (ok && static_cast<uint32_t>(g_jpeg.width) * static_cast<uint32_t>(g_jpeg.height) > FUZZ_PIXEL_LIMIT) {
            std::fclose(stream);
            return 0;
        }
    }
    std::rewind(stream);
    uint8_t* reference = jpeg_reference_decode_stream(stream);
    const JpegDecoder expected = g_jpeg_reference;
    const JpegSimd best = jpeg_simd_best();
    for (int level = JPEG_SIMD_SCALAR; level <= best; ++level) {
        jpeg_select_kernels(static_cast<JpegSimd>(level));
        std::rewind(stream);
        uint8_t* pixels = jpeg_decode_stream(stream);
        if ((pixels == nullptr) != (reference == nullptr))
            __builtin_trap();
        if (pixels) {
            if (g_jpeg.width != expected.width || g_jpeg.height != expected.height ||
                g_jpeg.component_count != expected.component_count)
                __builtin_trap();
            if (std::memcmp(pixels, reference, fuzz_output_size(expected)) != 0)
                __builtin_trap();
            mem_free(pixels);
        }
    }
    jpeg_select_kernels(best);
    if (reference)
        mem_free(reference);
    std::fclose(stream);
    return 0;
}
