// Baseline JPEG writer on libjpeg-turbo; see jpeg_out.h.
#include "jpeg_out.h"

#include "config.h"

#include <cstdio>
#include <jpeglib.h>

namespace {

void jpeg_out_write(const std::string& path, int width, int height, const uint8_t* samples, J_COLOR_SPACE space,
                    int quality)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        content_fail("cannot write " + path);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, JCS_YCbCr);
    jpeg_set_quality(&info, quality, TRUE);
    info.dct_method = JDCT_ISLOW;
    info.optimize_coding = TRUE;  // own Huffman tables per picture: still baseline, smaller files
    info.write_JFIF_header = TRUE;
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; c++) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples + static_cast<size_t>(info.next_scanline) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (std::fclose(file) != 0)
        content_fail("cannot write " + path);
}

}  // namespace

void jpeg_out_rgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, int quality)
{
    if (rgb.size() != static_cast<size_t>(width) * height * 3)
        content_fail("picture " + path + " has the wrong number of bytes");
    jpeg_out_write(path, width, height, rgb.data(), JCS_RGB, quality);
}

void jpeg_out_grey(const std::string& path, int width, int height, const std::vector<uint8_t>& grey, int quality)
{
    if (grey.size() != static_cast<size_t>(width) * height)
        content_fail("picture " + path + " has the wrong number of bytes");
    std::vector<uint8_t> ycc(grey.size() * 3);
    for (size_t i = 0; i < grey.size(); i++) {
        ycc[3 * i] = grey[i];
        ycc[3 * i + 1] = 128;
        ycc[3 * i + 2] = 128;
    }
    jpeg_out_write(path, width, height, ycc.data(), JCS_YCbCr, quality);
}
