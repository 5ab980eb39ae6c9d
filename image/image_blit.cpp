// image_blit: nearest-below scaling of an RGB picture into a screen rectangle, with
// steps in 16.14 fixed point.
#include "image/image.h"

#include <cstddef>

void image_blit(int32_t x, int32_t y, int32_t w, int32_t h, const Image* image, Device* device, uint8_t invert)
{
    if (!image || !image->pixels || image->width <= 0 || image->height <= 0 || !device || !device->screen)
        return;
    if (x < 0 || y < 0 || x >= device->screen_width || y >= device->screen_height || w <= 0 || h <= 0)
        return;
    const int64_t step_x = static_cast<int64_t>(image->width) * 16384 / w;
    const int64_t step_y = static_cast<int64_t>(image->height) * 16384 / h;
    // Only the part inside the screen is drawn; the steps stay those of the whole rectangle.
    const int32_t columns = w < device->screen_width - x ? w : device->screen_width - x;
    const int32_t rows = h < device->screen_height - y ? h : device->screen_height - y;
    const uint32_t flip = invert ? 0xFFFFFFFFu : 0u;
    int64_t sy = 0;
    for (int32_t i = 0; i < rows; ++i, sy += step_y) {
        const uint8_t* source = image->pixels + static_cast<size_t>(sy >> 14) * static_cast<size_t>(image->width) * 3;
        uint32_t* out = device->screen + static_cast<size_t>(y + i) * static_cast<size_t>(device->screen_width) + x;
        int64_t sx = 0;
        for (int32_t j = 0; j < columns; ++j, sx += step_x) {
            const uint8_t* pixel = source + static_cast<size_t>(sx >> 14) * 3;
            const uint32_t packed = rgb_pack(pixel[0], pixel[1], pixel[2]);
            out[j] = packed ^ flip;
        }
    }
}
