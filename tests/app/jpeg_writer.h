// Writes small baseline JPEG pictures for the presentation's tests (libjpeg-turbo's
// encoder): three components, each pixel's colour from a function of its position.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

// fill(x, y) gives 0xRRGGBB. True when the file was written.
inline bool write_jpeg(const std::string& path, int width, int height, const std::function<uint32_t(int, int)>& fill)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = fill(x, y);
            row[size_t(x) * 3] = JSAMPLE(rgb >> 16);
            row[size_t(x) * 3 + 1] = JSAMPLE(rgb >> 8);
            row[size_t(x) * 3 + 2] = JSAMPLE(rgb);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(out) == 0;
}
