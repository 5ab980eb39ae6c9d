#include "support/jpeg_encode.h"

#include <jpeglib.h>

#include <cstdio>
#include <cstdlib>


std::string jpeg_encode(const std::vector<uint8_t>& rgb, const JpegEncodeOptions& options)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(options.width);
    cinfo.image_height = static_cast<JDIMENSION>(options.height);
    const int components = options.cmyk ? 4 : 3;
    cinfo.input_components = components;
    cinfo.in_color_space = options.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.grey)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    if (options.cmyk)
        cinfo.write_Adobe_marker = options.adobe_marker ? TRUE : FALSE;
    if (options.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.comp_info[0].h_samp_factor = options.sampling_h;
    cinfo.comp_info[0].v_samp_factor = options.sampling_v;
    if (!options.grey) {
        cinfo.comp_info[1].h_samp_factor = options.cb_h;
        cinfo.comp_info[1].v_samp_factor = options.cb_v;
    }
    cinfo.optimize_coding = options.optimize ? TRUE : FALSE;
    cinfo.restart_interval = static_cast<unsigned>(options.restart_mcus);
    cinfo.restart_in_rows = options.restart_rows;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<uint8_t*>(rgb.data()) + static_cast<size_t>(cinfo.next_scanline) * options.width * components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

bool jpeg_encode_file(const std::string& path, int width, int height, const std::function<uint32_t(int, int)>& fill)
{
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t colour = fill(x, y);
            uint8_t* pixel = &rgb[(size_t(y) * width + x) * 3];
            pixel[0] = uint8_t(colour >> 16);
            pixel[1] = uint8_t(colour >> 8);
            pixel[2] = uint8_t(colour);
        }
    JpegEncodeOptions options;
    options.width = width;
    options.height = height;
    options.quality = 95;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const std::string bytes = jpeg_encode(rgb, options);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

std::string jpeg_flat_grey(int width, int height, size_t data)
{
    std::string file = "\xFF\xD8";
    file += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
    file += std::string("\xFF\xC0\x00\x0B\x08", 5);
    for (const int value : {height, width})
        file += {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
    file += std::string("\x01\x01\x11\x00", 4);
    for (const char table : {'\x00', '\x10'})
        file += std::string("\xFF\xC4\x00\x14", 4) + table + '\x01' + std::string(15, '\0') + '\0';
    file += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    return file + std::string(data, '\0') + "\xFF\xD9";
}
