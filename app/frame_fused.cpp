// The frame in one pass over the rows, in portable code. The water rows are built just
// ahead of the refraction that reads them, so the three height rows it needs are still
// in the cache, and each screen pixel is written once: background, then page.
#include <cstring>

#include "app/frame_internal.h"

void frame_height_period(const FrameView& view, WaterPhases phases, int32_t y, uint8_t* period)
{
    uint8_t first[WATER_SIZE] = {};
    uint8_t second[WATER_SIZE] = {};
    // A water row read from column c onwards is its bytes c ... 255 and then 0 ... c - 1.
    const auto rotate = [](const uint8_t* water, int32_t row_phase, int32_t column_phase, int32_t y,
                           uint8_t* out) {
        if (!water)
            return;
        const uint8_t* row = water + ((uint32_t(row_phase) + uint32_t(y)) & WATER_MASK) * WATER_SIZE;
        const uint32_t column = uint32_t(column_phase) & WATER_MASK;
        std::memcpy(out, row + column, WATER_SIZE - column);
        std::memcpy(out + (WATER_SIZE - column), row, column);
    };
    rotate(view.water1, phases.ra, phases.ca, y, first);
    rotate(view.water2, phases.rb, phases.cb, y, second);
    for (int32_t i = 0; i < WATER_SIZE; ++i)
        period[i] = uint8_t(first[i] - second[i]);
}

void frame_height_repeat(const uint8_t* period, uint8_t* row, int32_t width)
{
    for (int32_t x = 0; x < width; x += WATER_SIZE)
        std::memcpy(row + x, period, size_t(width - x < WATER_SIZE ? width - x : WATER_SIZE));
}

const uint8_t* frame_page_row(const FrameView& view, int32_t page_row, int32_t y)
{
    if (!view.page || y < 1 || y > view.height - 2)
        return nullptr;
    const int64_t row = int64_t(page_row) + y - 1;
    return row >= 0 && row < view.page_height ? view.page + row * view.width : nullptr;
}

static void frame_blend_row(uint32_t* out, const uint8_t* page, int32_t width)
{
    for (int32_t x = 0; x < width; ++x)
        if (page[x] != BLEND_NEUTRAL)
            out[x] = frame_blend(out[x], page[x]);
}

void frame_water_fused(const FrameView& view, WaterPhases phases, int32_t page_row)
{
    const int32_t width = view.width;
    const int32_t height = view.height;
    const int32_t pixels = width * height;
    uint8_t* map = view.height_map;
    int32_t built = 0;
    uint8_t period[WATER_SIZE];
    const auto build_through = [&](int32_t last) {
        for (; map && built <= last && built < height; ++built) {
            frame_height_period(view, phases, built, period);
            frame_height_repeat(period, map + int64_t(built) * width, width);
        }
    };

    build_through(1);
    for (int32_t y = 1; y < height - 1; ++y) {
        build_through(y + 1);
        uint32_t* out = view.screen + int64_t(y) * width;
        const int32_t n0 = y * width;
        for (int32_t x = 0; x < width; ++x) {
            int32_t s = n0 + x;
            if (map) {
                const uint8_t* m = map + s;
                s = frame_wrap_index(s + 4 * ((int32_t(m[-width]) - int32_t(m[width])) * width +
                                              (int32_t(m[-1]) - int32_t(m[1]))),
                                     pixels);
            }
            out[x] = view.background ? view.background[s] : 0;
        }
        if (const uint8_t* page = frame_page_row(view, page_row, y))
            frame_blend_row(out, page, width);
    }
    build_through(height - 1);
}

void frame_wrap_fused(const FrameView& view, int32_t first_row, int32_t page_row)
{
    const int32_t width = view.width;
    int32_t r = first_row;
    for (int32_t y = 0; y < view.height; ++y) {
        uint32_t* out = view.screen + int64_t(y) * width;
        const uint8_t* page = frame_page_row(view, page_row, y);
        if (!view.background) {
            std::memset(out, 0, size_t(width) * 4);
        } else {
            const uint32_t* source = view.background + int64_t(r) * view.background_width;
            if (!page)
                std::memcpy(out, source, size_t(width) * 4);
            else
                for (int32_t x = 0; x < width; ++x)
                    out[x] = frame_blend(source[x], page[x]);
            if (++r == view.background_height)
                r = 0;
        }
        if (page && !view.background)
            frame_blend_row(out, page, width);
    }
}

void frame_overlay_fused(const FrameView& view, int32_t page_row)
{
    for (int32_t y = 1; y < view.height - 1; ++y)
        if (const uint8_t* page = frame_page_row(view, page_row, y))
            frame_blend_row(view.screen + int64_t(y) * view.width, page, view.width);
}
