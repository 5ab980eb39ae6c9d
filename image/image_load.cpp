// image_load: the JPEG decoder's scan placing each row straight in the mode's format, so
// that the picture is written once, in the block the Image keeps.
#include "core/mem.h"
#include "image/image.h"
#include "image/jpeg.h"

// The mode's format; RGB for a value that is not one.
static JpegFormat image_format(int mode)
{
    return mode >= 0 && mode < JPEG_FORMAT_COUNT ? static_cast<JpegFormat>(mode) : JPEG_FORMAT_RGB;
}

// The picture of the frame jpeg_read_frame gave: the decoded pixel block ("jpeg data")
// and then the record, both from MEM_STORAGE; null with nothing kept when memory runs out.
static Image* image_decode(JpegFormat format)
{
    uint8_t* pixels = jpeg_decode_block(format);
    if (!pixels)
        return nullptr;
    auto* image = static_cast<Image*>(mem_alloc(MEM_STORAGE, sizeof(Image), "image"));
    if (!image) {
        mem_free(pixels);
        return nullptr;
    }
    image->width = g_jpeg.width;
    image->height = g_jpeg.height;
    image->pixels = pixels;
    jpeg_hold();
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
    jpeg_unhold();
}
