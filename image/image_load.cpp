// image_load: the decode block of the JPEG decoder turned into one of the three formats.
#include "core/mem.h"
#include "image/image.h"
#include "image/jpeg.h"

// A grey decode block (one byte a pixel) spread to R = G = B in place, from the last
// pixel backwards so that no grey value is overwritten before it is read.
static void image_grey_to_rgb(uint8_t* block, uint32_t count)
{
    for (uint32_t i = count; i-- > 0;) {
        const uint8_t grey = block[i];
        block[3 * i] = grey;
        block[3 * i + 1] = grey;
        block[3 * i + 2] = grey;
    }
}

static void image_rgb_to_grey(uint8_t* block, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        block[i] = static_cast<uint8_t>((block[3 * i] + block[3 * i + 1] + block[3 * i + 2]) / 3);
}

// B, G, R and a fourth byte 0xFF, so that each pixel read as a word is the screen pixel.
static void image_to_screen(const uint8_t* block, uint8_t* screen, uint32_t count, bool grey)
{
    for (uint32_t i = 0; i < count; ++i, screen += 4) {
        if (grey) {
            screen[0] = screen[1] = screen[2] = block[i];
        } else {
            screen[0] = block[3 * i + 2];
            screen[1] = block[3 * i + 1];
            screen[2] = block[3 * i];
        }
        screen[3] = 0xFF;
    }
}

Image* image_load(const char* path, int mode)
{
    uint8_t* block = jpeg_decode_file(path);
    if (!block)
        return nullptr;
    const bool grey = g_jpeg.component_count == 1;
    // At most 16384 x 16384 pixels: every size below fits 32 bits.
    const uint32_t count = static_cast<uint32_t>(g_jpeg.width) * static_cast<uint32_t>(g_jpeg.height);
    auto* image = static_cast<Image*>(mem_alloc(MEM_STORAGE, sizeof(Image), "image"));
    if (!image) {
        mem_free(block);
        return nullptr;
    }
    image->width = g_jpeg.width;
    image->height = g_jpeg.height;
    image->pixels = block;
    if (mode == IMAGE_GREY) {
        if (!grey)
            image_rgb_to_grey(block, count);
    } else if (mode == IMAGE_SCREEN) {
        auto* screen = static_cast<uint8_t*>(mem_alloc(MEM_STORAGE, count * 4u, "jpeg data2"));
        if (!screen) {
            mem_free(block);
            mem_free(image);
            return nullptr;
        }
        image_to_screen(block, screen, count, grey);
        mem_free(block);
        image->pixels = screen;
    } else if (grey) {
        image_grey_to_rgb(block, count);
    }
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
