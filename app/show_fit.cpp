#include "app/show_fit.h"

#include <algorithm>
#include <cstring>

#include "app/frame_internal.h"
#include "app/show.h"

static bool show_fit_empty(const Image* image)
{
    return !image->pixels || image->width <= 0 || image->height <= 0;
}

// A width x height copy of `image` whose pixel (x, y) is the source pixel (x mod source
// width, y mod source height): the source tiled from its top left. Null without memory.
template <typename Pixel>
static Image* show_fit_copy(const Image* image, int32_t width, int32_t height)
{
    Image* fitted = image_new(width, height, sizeof(Pixel));
    if (!fitted)
        return nullptr;
    const auto* source = reinterpret_cast<const Pixel*>(image->pixels);
    auto* target = reinterpret_cast<Pixel*>(fitted->pixels);
    // Row by row in copies: the first row of each source row is its pixels repeated as
    // many times as they fit, a shorter piece last; a row that repeats one above it is a
    // copy of that row.
    for (int32_t y = 0; y < height; ++y) {
        Pixel* row = target + int64_t(y) * width;
        if (y >= image->height) {
            std::memcpy(row, target + int64_t(y % image->height) * width, size_t(width) * sizeof(Pixel));
            continue;
        }
        const Pixel* from = source + int64_t(y) * image->width;
        for (int32_t x = 0; x < width; x += image->width)
            std::memcpy(row + x, from, size_t(std::min(image->width, width - x)) * sizeof(Pixel));
    }
    return fitted;
}

// Replaces `image` by its tiled copy; without memory for it the picture is left out.
template <typename Pixel>
static void show_fit_tile(Image*& image, int32_t width, int32_t height)
{
    Image* fitted = show_fit_copy<Pixel>(image, width, height);
    show_release(image);
    image = fitted;
}

// Replaces a picture that covers width x height by its top left width x height pixels,
// the only ones read. Without memory for the copy the larger picture serves as it is.
template <typename Pixel>
static void show_fit_cut(Image*& image, int32_t width, int32_t height)
{
    if (Image* fitted = show_fit_copy<Pixel>(image, width, height)) {
        show_release(image);
        image = fitted;
    }
}

Image* show_new_height_map()
{
    return image_new(g_device.screen_width, g_device.screen_height, 1, MEM_DYNAMIC);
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
// pixels of each row and wraps at the picture's own height. Water mode keeps no row it
// never reads: a taller picture is cut to the screen's height, which leaves every frame
// as it was.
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
        else if (background->height > height)
            show_fit_cut<uint32_t>(background, width, height);
    } else if (background->width < width) {
        show_fit_tile<uint32_t>(background, width, background->height);
    } else if (background->width > width) {
        show_fit_cut<uint32_t>(background, width, background->height);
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
    Image* fitted = image_new(width, page->height, 1);
    if (fitted) {
        // The columns kept: source columns first .. first + count - 1 go to target column
        // first - offset onwards; the rest of each row is neutral.
        const int32_t offset = (width - page->width) / 2;
        const int32_t first = std::max(0, -offset);
        const int32_t target_first = std::max(0, offset);
        const int32_t count = std::min(page->width - first, width - target_first);
        for (int32_t y = 0; y < page->height; ++y) {
            uint8_t* row = fitted->pixels + int64_t(y) * width;
            std::memset(row, BLEND_NEUTRAL, size_t(width));
            std::memcpy(row + target_first, page->pixels + int64_t(y) * page->width + first, size_t(count));
        }
    }
    show_release(page);
    page = fitted;
}
