#include "jpeg_fixtures.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/mem.h"
#include "image/reference/jpeg_reference.h"

std::vector<uint8_t> fixture_pixels(int width, int height, unsigned seed)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    uint32_t noise_state = seed * 2654435761u + 1;
    const double phase = seed * 0.7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise_state = noise_state * 1664525u + 1013904223u;
            const double noise = static_cast<double>((noise_state >> 24) & 31) - 15.5;
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            double base = 120 + 70 * std::sin(5.0 * u + 3.0 * v + phase) * std::cos(3.0 * v - 2.0 * u);
            if (((x / 11) + (y / 7)) % 4 == 0)
                base += 60;
            const double texture = 25 * std::sin(x * 0.9 + phase) * std::sin(y * 0.6);
            const double channel[3] = {base + texture + noise, 255 - base + 40 * u + noise, base * 0.5 + 90 * v - texture};
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<size_t>(y) * width + x) * 3 + c] =
                    static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, channel[c]))));
        }
    }
    return rgb;
}

std::string fixture_jpeg_from(const std::vector<uint8_t>& rgb, const FixtureOptions& options)
{
    return jpeg_encode(rgb, options);
}

std::string fixture_jpeg(const FixtureOptions& options)
{
    return fixture_jpeg_from(fixture_pixels(options.width, options.height, options.seed), options);
}

static Decoded decoded_from(uint8_t* pixels, const JpegDecoder& state)
{
    Decoded result;
    result.error = state.error;
    if (!pixels)
        return result;
    result.ok = true;
    result.width = state.width;
    result.height = state.height;
    result.components = state.component_count;
    const size_t size = static_cast<size_t>(state.width) * state.height * state.component_count;
    result.pixels.assign(pixels, pixels + size);
    mem_free(pixels);
    return result;
}

static FILE* open_bytes(const std::string& bytes)
{
    // fmemopen refuses a zero size: an empty file is an empty temporary file.
    if (bytes.empty())
        return std::tmpfile();
    return fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
}

Decoded decode_engine(const std::string& bytes)
{
    FILE* stream = open_bytes(bytes);
    uint8_t* pixels = jpeg_decode_stream(stream);
    std::fclose(stream);
    return decoded_from(pixels, g_jpeg);
}

Decoded decode_reference(const std::string& bytes)
{
    FILE* stream = open_bytes(bytes);
    uint8_t* pixels = jpeg_reference_decode_stream(stream);
    std::fclose(stream);
    return decoded_from(pixels, g_jpeg_reference);
}

namespace {

struct BandCopy {
    Decoded* result;
    const uint8_t* band;
    size_t pitch;
    int32_t next_top;
};

int band_copy(void* context, int32_t top, int32_t rows)
{
    auto* copy = static_cast<BandCopy*>(context);
    EXPECT_EQ(top, copy->next_top) << "bands out of order";
    EXPECT_GT(rows, 0);
    EXPECT_LE(rows, jpeg_band_height(g_jpeg));
    EXPECT_LE(top + rows, copy->result->height);
    const size_t row_bytes = copy->result->pixels.size() / static_cast<size_t>(copy->result->height);
    for (int32_t ly = 0; ly < rows && top + ly < copy->result->height; ++ly)
        std::memcpy(copy->result->pixels.data() + static_cast<size_t>(top + ly) * row_bytes, copy->band + ly * copy->pitch, row_bytes);
    copy->next_top = top + rows;
    return 1;
}

}  // namespace

Decoded decode_engine_in(const std::string& bytes, JpegFormat format, bool bands, size_t gap)
{
    constexpr uint8_t guard = 0xA5;
    Decoded result;
    FILE* stream = open_bytes(bytes);
    if (!jpeg_begin(stream) || !jpeg_read_frame()) {
        jpeg_end();
        std::fclose(stream);
        result.error = g_jpeg.error;
        return result;
    }
    result.width = g_jpeg.width;
    result.height = g_jpeg.height;
    result.components = jpeg_format_bytes[format];
    const size_t row_bytes = static_cast<size_t>(result.width) * result.components;
    const size_t pitch = row_bytes + gap;
    result.pixels.resize(row_bytes * result.height);
    std::vector<uint8_t> buffer(pitch * (bands ? jpeg_band_height(g_jpeg) : result.height), guard);
    BandCopy copy{&result, buffer.data(), pitch, 0};
    const JpegTarget target{.format = format,
                            .pixels = buffer.data(),
                            .pitch = static_cast<ptrdiff_t>(pitch),
                            .band = bands ? band_copy : nullptr,
                            .context = &copy};
    result.ok = jpeg_decode_scan(target) == 1;
    result.error = g_jpeg.error;
    jpeg_end();
    std::fclose(stream);
    if (bands) {
        if (result.ok) {
            EXPECT_EQ(copy.next_top, result.height) << "the bands do not end at the last row";
        }
    } else {
        for (int32_t row = 0; row < result.height; ++row)
            std::memcpy(result.pixels.data() + row * row_bytes, buffer.data() + row * pitch, row_bytes);
    }
    for (size_t row = 0; row < buffer.size() / pitch; ++row)
        for (size_t i = row_bytes; i < pitch; ++i)
            if (buffer[row * pitch + i] != guard) {
                ADD_FAILURE() << "written into the gap after row " << row;
                return result;
            }
    return result;
}

Decoded decode_reference_in(const std::string& bytes, JpegFormat format)
{
    Decoded result = decode_reference(bytes);
    if (!result.ok)
        return result;
    JpegDecoder frame{};
    frame.width = result.width;
    frame.height = result.height;
    frame.component_count = result.components;
    std::vector<uint8_t> converted(static_cast<size_t>(result.width) * result.height * jpeg_format_bytes[format]);
    jpeg_reference_convert(result.pixels.data(), frame, format, converted.data());
    result.pixels = std::move(converted);
    result.components = jpeg_format_bytes[format];
    return result;
}

Decoded decode_libjpeg(const std::string& bytes)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    Decoded result;
    result.ok = true;
    result.width = static_cast<int>(cinfo.output_width);
    result.height = static_cast<int>(cinfo.output_height);
    result.components = cinfo.output_components;
    const size_t stride = static_cast<size_t>(result.width) * result.components;
    result.pixels.resize(stride * result.height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = result.pixels.data() + cinfo.output_scanline * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return result;
}

double mean_abs_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 1e9;
    double total = 0;
    for (size_t i = 0; i < a.size(); ++i)
        total += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    return total / static_cast<double>(a.size());
}
