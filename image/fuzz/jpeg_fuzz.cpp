// libFuzzer target for the JPEG decoder: every input runs through the engine's decoder at
// each vector level and through the reference decoder, which must agree on refusing or
// on every byte: the decode block, and each output format placed band by band against
// the reference's block converted pixel by pixel. Frames over a quarter megapixel are
// decoded only when the input is small enough to make that quick, so that time goes to
// variety rather than size.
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

struct FuzzBands {
    uint8_t* picture;
    const uint8_t* band;
    size_t row_bytes;
};

static int fuzz_band(void* context, int32_t top, int32_t rows)
{
    auto* bands = static_cast<FuzzBands*>(context);
    std::memcpy(bands->picture + static_cast<size_t>(top) * bands->row_bytes, bands->band, static_cast<size_t>(rows) * bands->row_bytes);
    return 1;
}

// The engine's decode of the stream in `format`, band by band, against the reference's
// block in that format; any difference traps. `picture` and `band` are the size of the
// picture and of a band in the widest format.
static void fuzz_compare_format(FILE* stream, JpegFormat format, const uint8_t* expected, uint8_t* picture, uint8_t* band)
{
    std::rewind(stream);
    if (!jpeg_begin(stream) || !jpeg_read_frame())
        __builtin_trap();
    FuzzBands bands{picture, band, static_cast<size_t>(g_jpeg.width) * jpeg_format_bytes[format]};
    const JpegTarget target{.format = format, .pixels = band, .pitch = static_cast<ptrdiff_t>(bands.row_bytes), .band = fuzz_band, .context = &bands};
    if (jpeg_decode_scan(target) != 1)
        __builtin_trap();
    jpeg_end();
    if (std::memcmp(picture, expected, bands.row_bytes * static_cast<size_t>(g_jpeg.height)) != 0)
        __builtin_trap();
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
    // The reference's block in each format, and room for the engine's.
    uint8_t* converted[JPEG_FORMAT_COUNT] = {};
    uint8_t* picture = nullptr;
    uint8_t* band = nullptr;
    if (reference) {
        const size_t pixels = static_cast<size_t>(expected.width) * expected.height;
        for (int format = 0; format < JPEG_FORMAT_COUNT; ++format) {
            converted[format] = static_cast<uint8_t*>(mem_alloc(MEM_STORAGE, static_cast<uint32_t>(pixels * jpeg_format_bytes[format]), "fuzz"));
            jpeg_reference_convert(reference, expected, static_cast<JpegFormat>(format), converted[format]);
        }
        picture = static_cast<uint8_t*>(mem_alloc(MEM_STORAGE, static_cast<uint32_t>(pixels * 4), "fuzz"));
        band = static_cast<uint8_t*>(mem_alloc(MEM_STORAGE, static_cast<uint32_t>(expected.width * 4 * jpeg_band_height(expected)), "fuzz"));
    }
    const VectorLevel best = jpeg_best_level();
    for (int level = VECTOR_PORTABLE; level <= best; ++level) {
        jpeg_select_kernels(static_cast<VectorLevel>(level));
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
            for (int format = 0; format < JPEG_FORMAT_COUNT; ++format)
                fuzz_compare_format(stream, static_cast<JpegFormat>(format), converted[format], picture, band);
        }
    }
    jpeg_select_kernels(best);
    if (reference) {
        for (uint8_t* block : converted)
            mem_free(block);
        mem_free(picture);
        mem_free(band);
        mem_free(reference);
    }
    std::fclose(stream);
    return 0;
}
