// An author's pictures read as RGB; see picture_in.h. Both libraries report a fault by a
// long jump out of their calls, so each reader keeps what it allocates in records of the
// caller's frame and lets only the library's own state live between setjmp and the jump.
#include "picture_in.h"

#include "png_fault.h"

#include "image/jpeg.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace {

// libpng's own reader says only "Read Error" where a file is cut short.
void picture_in_png_read(png_structp png, png_bytep data, size_t length)
{
    if (std::fread(data, 1, length, static_cast<FILE*>(png_get_io_ptr(png))) != length)
        png_error(png, "the file ends before its picture does");
}

// libpng's warnings are about chunks it skips (a colour profile it questions, a text it
// cannot read); the pixels are whole.
void picture_in_png_warning(png_structp, png_const_charp) {}

std::string picture_in_size_fault(unsigned long width, unsigned long height)
{
    if (width > unsigned(JPEG_DIMENSION_LIMIT) || height > unsigned(JPEG_DIMENSION_LIMIT))
        return std::to_string(width) + " x " + std::to_string(height) + " pixels is larger than " +
               std::to_string(JPEG_DIMENSION_LIMIT) + " a side";
    return "";
}

// The rows libpng fills, held by the caller: RGB or RGBA bytes, 8 bits a sample.
struct PictureInPngRows {
    std::vector<uint8_t> samples;
    std::vector<png_bytep> rows;
    int channels = 0;
};

std::string picture_in_png(FILE* file, PictureIn& picture, PictureInPngRows& read)
{
    PngFault fault;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &fault, png_fault_error, picture_in_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return "out of memory";
    }
    if (setjmp(fault.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return fault.reason;
    }
    png_set_read_fn(png, file, picture_in_png_read);
    png_read_info(png, info);
    std::string size = picture_in_size_fault(png_get_image_width(png, info), png_get_image_height(png, info));
    if (!size.empty()) {
        png_destroy_read_struct(&png, &info, nullptr);
        return size;
    }
    png_set_expand(png);    // a palette to RGB, grey below 8 bits to 8, a transparent colour to alpha
    png_set_scale_16(png);  // 16 bits to 8, rounded
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    read.channels = png_get_channels(png, info);
    const size_t stride = png_get_rowbytes(png, info);
    read.samples.resize(stride * static_cast<size_t>(picture.height));
    for (int y = 0; y < picture.height; y++)
        read.rows.push_back(read.samples.data() + stride * static_cast<size_t>(y));
    png_read_image(png, read.rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return "";
}

void picture_in_png_rgb(PictureIn& picture, const PictureInPngRows& read)
{
    const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
    picture.rgb.resize(pixels * 3);
    for (size_t i = 0; i < pixels; i++) {
        const uint8_t* sample = &read.samples[i * static_cast<size_t>(read.channels)];
        const unsigned alpha = read.channels == 4 ? sample[3] : 255;
        for (int c = 0; c < 3; c++)
            picture.rgb[i * 3 + c] = static_cast<uint8_t>((sample[c] * alpha + 127) / 255);
    }
}

struct PictureInJpegFault {
    jpeg_error_mgr manager;  // first, so that the library's pointer to it is one to the record
    jmp_buf jump;
    char reason[JMSG_LENGTH_MAX];
};

void picture_in_jpeg_error(j_common_ptr info)
{
    auto* fault = reinterpret_cast<PictureInJpegFault*>(info->err);
    (*info->err->format_message)(info, fault->reason);
    std::longjmp(fault->jump, 1);
}

// libjpeg's warnings are all about damaged data (the file ends early, a bad code, data
// after a marker): the picture would be built with made-up blocks, so it is refused.
void picture_in_jpeg_message(j_common_ptr info, int level)
{
    if (level < 0)
        picture_in_jpeg_error(info);
}

// The decoded rows, held by the caller: grey, RGB or CMYK samples.
struct PictureInJpegRows {
    std::vector<uint8_t> samples;
    int components = 0;
    bool inverted = false;  // CMYK stored inverted, as an Adobe marker says
};

std::string picture_in_jpeg(FILE* file, PictureIn& picture, PictureInJpegRows& read)
{
    jpeg_decompress_struct info;
    PictureInJpegFault fault;
    info.err = jpeg_std_error(&fault.manager);
    fault.manager.error_exit = picture_in_jpeg_error;
    fault.manager.emit_message = picture_in_jpeg_message;
    jpeg_create_decompress(&info);
    if (setjmp(fault.jump)) {
        jpeg_destroy_decompress(&info);
        return fault.reason;
    }
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    std::string size = picture_in_size_fault(info.image_width, info.image_height);
    if (!size.empty()) {
        jpeg_destroy_decompress(&info);
        return size;
    }
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK)
        info.out_color_space = JCS_CMYK;
    else if (info.jpeg_color_space == JCS_GRAYSCALE)
        info.out_color_space = JCS_GRAYSCALE;
    else
        info.out_color_space = JCS_RGB;
    info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&info);
    picture.width = static_cast<int>(info.output_width);
    picture.height = static_cast<int>(info.output_height);
    read.components = info.output_components;
    read.inverted = info.saw_Adobe_marker != 0;
    const size_t stride = static_cast<size_t>(picture.width) * static_cast<size_t>(read.components);
    read.samples.resize(stride * static_cast<size_t>(picture.height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = read.samples.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return "";
}

// Grey repeated into R, G and B; CMYK as the inks' product, C, M, Y each darkened by K.
void picture_in_jpeg_rgb(PictureIn& picture, const PictureInJpegRows& read)
{
    const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
    picture.rgb.resize(pixels * 3);
    for (size_t i = 0; i < pixels; i++) {
        const uint8_t* sample = &read.samples[i * static_cast<size_t>(read.components)];
        uint8_t* rgb = &picture.rgb[i * 3];
        if (read.components == 1) {
            rgb[0] = rgb[1] = rgb[2] = sample[0];
        } else if (read.components == 3) {
            std::memcpy(rgb, sample, 3);
        } else {
            // Without the marker the samples are the inks; with it, 255 less the inks.
            auto paper = [&](int c) { return unsigned(read.inverted ? sample[c] : 255 - sample[c]); };
            for (int c = 0; c < 3; c++)
                rgb[c] = static_cast<uint8_t>((paper(c) * paper(3) + 127) / 255);
        }
    }
}

}  // namespace

PictureIn picture_in_read(const ConfigLine& line, const std::string& folder, const std::string& name)
{
    const std::string path = folder + "/" + name;
    auto fail = [&](const std::string& reason) { config_fail(line.file, line.number, name + ": " + reason); };
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        fail(std::string("cannot open: ") + std::strerror(errno));
    unsigned char signature[8] = {};
    const size_t got = std::fread(signature, 1, sizeof signature, file);
    std::rewind(file);
    PictureIn picture;
    std::string reason;
    if (got == sizeof signature && png_sig_cmp(signature, 0, sizeof signature) == 0) {
        PictureInPngRows read;
        reason = picture_in_png(file, picture, read);
        if (reason.empty())
            picture_in_png_rgb(picture, read);
    } else if (got >= 3 && signature[0] == 0xFF && signature[1] == 0xD8 && signature[2] == 0xFF) {
        PictureInJpegRows read;
        reason = picture_in_jpeg(file, picture, read);
        if (reason.empty())
            picture_in_jpeg_rgb(picture, read);
    } else {
        reason = "not a PNG or JPEG picture";
    }
    std::fclose(file);
    if (!reason.empty())
        fail(reason);
    return picture;
}

void picture_in_size(const ConfigLine& line, const PictureIn& picture, int& width, int& height)
{
    if (width < 0 || height < 0)
        config_fail(line.file, line.number, "a picture's size is not negative; 0 keeps its proportions");
    if (width == 0 && height == 0) {
        width = picture.width;
        height = picture.height;
    } else if (width == 0) {
        width = std::max(1, static_cast<int>(std::lround(double(height) * picture.width / picture.height)));
    } else if (height == 0) {
        height = std::max(1, static_cast<int>(std::lround(double(width) * picture.height / picture.width)));
    }
}
