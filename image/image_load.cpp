// image_load: the JPEG decoder's scan placing each row straight in the mode's format, so
// that the picture is written once, in the block the Image keeps.
#include "core/mem.h"
#include "image/image.h"
#include "image/jpeg.h"

static JpegFormat image_format(int mode)
{
    return mode == IMAGE_GREY ? JPEG_FORMAT_GREY : mode == IMAGE_SCREEN ? JPEG_FORMAT_SCREEN : JPEG_FORMAT_RGB;
}

// The picture of the frame jpeg_read_frame gave: the pixel block ("jpeg data") and then
// the record, both from MEM_STORAGE; null with nothing kept when memory runs out.
static Image* image_decode(JpegFormat format)
{
    // At most 16384 x 16384 pixels of at most four bytes: every size below fits 32 bits.
    const uint32_t pitch = static_cast<uint32_t>(g_jpeg.width) * static_cast<uint32_t>(jpeg_format_bytes[format]);
    const auto row_pitch = static_cast<ptrdiff_t>(pitch);
    auto* pixels = static_cast<uint8_t*>(mem_alloc(MEM_STORAGE, pitch * static_cast<uint32_t>(g_jpeg.height), "jpeg data"));
    if (!pixels)
        return nullptr;
    auto* image = static_cast<Image*>(mem_alloc(MEM_STORAGE, sizeof(Image), "image"));
    if (!image || !jpeg_decode_scan({.format = format, .pixels = pixels, .pitch = row_pitch, .band = nullptr, .context = nullptr})) {
        if (image)
            mem_free(image);
        mem_free(pixels);
        return nullptr;
    }
    image->width = g_jpeg.width;
    image->height = g_jpeg.height;
    image->pixels = pixels;
    return image;
}

Image* image_load(const char* path, int mode)
{
    FILE* stream = jpeg_begin_file(path);
    if (!stream)
        return nullptr;
    Image* image = jpeg_read_frame() ? image_decode(image_format(mode)) : nullptr;
    jpeg_end_file(stream);
    return image;
}

void image_free(Image* image)
{
    if (!image)
        return;
    if (image->pixels)
        mem_free(image->pixels);
    mem_free(image);
}
