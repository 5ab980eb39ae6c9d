#include "app/show_fit.h"

#include "app/frame_internal.h"
#include "app/program.h"
#include "app/show.h"
#include "core/mem.h"

static bool show_fit_empty(const Image* image)
{
    return !image->pixels || image->width <= 0 || image->height <= 0;
}

// A new picture of width x height pixels of `bytes` bytes each, or null.
static Image* show_fit_new(int32_t width, int32_t height, int32_t bytes)
{
    const uint64_t size = uint64_t(width) * uint64_t(height) * uint64_t(bytes);
    if (width <= 0 || height <= 0 || size > UINT32_MAX)
        return nullptr;
    auto* image = static_cast<Image*>(mem_alloc(MEM_STORAGE, sizeof(Image), "fitted image"));
    if (!image)
        return nullptr;
    image->width = width;
    image->height = height;
    image->pixels = static_cast<uint8_t*>(mem_alloc(MEM_STORAGE, uint32_t(size), "fitted pixels"));
    if (!image->pixels) {
        mem_free(image);
        return nullptr;
    }
    return image;
}

// Replaces `image` by a width x height copy whose pixel (x, y) is the source pixel
// (x mod source width, y mod source height): the source tiled from its top left.
template <typename Pixel>
static void show_fit_tile(Image*& image, int32_t width, int32_t height)
{
    Image* fitted = show_fit_new(width, height, sizeof(Pixel));
    if (fitted) {
        const auto* source = reinterpret_cast<const Pixel*>(image->pixels);
        auto* target = reinterpret_cast<Pixel*>(fitted->pixels);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                target[int64_t(y) * width + x] = source[int64_t(y % image->height) * image->width + x % image->width];
    }
    show_release(image);
    image = fitted;
}

void show_fit_water(Image*& water)
{
    if (!water || (water->width == WATER_SIZE && water->height == WATER_SIZE && water->pixels))
        return;
    if (show_fit_empty(water))
        show_release(water);
    else
        show_fit_tile<uint8_t>(water, WATER_SIZE, WATER_SIZE);
}

// Water mode reads W x H pixels of row stride W; the wrapping mode reads the first W
// pixels of each row and wraps at the picture's own height.
void show_fit_background(Image*& background, int32_t water_mode)
{
    const int32_t width = g_device.screen_width;
    const int32_t height = g_device.screen_height;
    if (!background || width <= 0 || height <= 0)
        return;
    if (show_fit_empty(background)) {
        show_release(background);
    } else if (water_mode == 1) {
        if (background->width != width || background->height < height)
            show_fit_tile<uint32_t>(background, width, height);
    } else if (background->width < width) {
        show_fit_tile<uint32_t>(background, width, background->height);
    }
}

// A page of another width than the screen is centred: a narrower one gets neutral
// (128) columns on both sides, a wider one loses columns on both sides.
void show_fit_page(Image*& page)
{
    const int32_t width = g_device.screen_width;
    if (!page || width <= 0)
        return;
    if (show_fit_empty(page)) {
        show_release(page);
        return;
    }
    if (page->width == width)
        return;
    Image* fitted = show_fit_new(width, page->height, 1);
    if (fitted) {
        const int32_t offset = (width - page->width) / 2;
        for (int32_t y = 0; y < page->height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const int32_t source = x - offset;
                fitted->pixels[int64_t(y) * width + x] = source >= 0 && source < page->width
                                                             ? page->pixels[int64_t(y) * page->width + source]
                                                             : BLEND_NEUTRAL;
            }
    }
    show_release(page);
    page = fitted;
}
