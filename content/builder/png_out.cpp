// PNG writer; see png_out.h. libpng reports a fault by a long jump back here; nothing of
// this frame that owns memory is made after the jump's point.
#include "png_out.h"

#include "png_fault.h"

std::string png_out_rgb(FILE* file, int width, int height, const std::vector<uint8_t>& rgb)
{
    PngFault fault;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &fault, png_fault_error, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory";
    }
    if (setjmp(fault.jump)) {
        png_destroy_write_struct(&png, &info);
        return fault.reason;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; y++)
        png_write_row(png, rgb.data() + static_cast<size_t>(y) * width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return "";
}
