/*
 * Builds a picture in two allocations, record first and pixel block second, and takes the decoder
 * hold once both exist.
 */
#include "core/mem.h"
#include "image/image.h"
#include "image/jpeg.h"

Image* image_new(int32_t width, int32_t height, int32_t bytes_per_pixel, MemKind record_kind)
{
    if (width <= 0 || height <= 0 || bytes_per_pixel <= 0)
        return nullptr;
    const uint64_t size = uint64_t(width) * uint64_t(height) * uint64_t(bytes_per_pixel);
    // 40000 x 40000 x 3 gives 4800000000, which the uint32_t cast below would cut short.
    if (size > UINT32_MAX)
        return nullptr;
    auto* image = static_cast<Image*>(mem_alloc(record_kind, sizeof(Image), "new image"));
    if (!image)
        return nullptr;
    image->width = width;
    image->height = height;
    image->pixels = static_cast<uint8_t*>(mem_alloc(MEM_STORAGE, uint32_t(size), "image pixels"));
    if (!image->pixels) {
        mem_free(image);
        return nullptr;
    }
    // Follows the last failure return, because only a picture that reaches image_free gives its
    // hold back.
    jpeg_hold();
    return image;
}
