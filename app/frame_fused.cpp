// The frame in one pass over the rows, in portable code. The water rows are built just
// ahead of the refraction that reads them, one period each, so the three height rows it
// needs stay in the cache and the map itself is never stored; each screen pixel is
// written once: background, then page.
#include <cstring>

#include "app/frame_internal.h"

// Height-map row y, one period.
static void frame_height_period(const FrameView& view, WaterPhases phases, int32_t y, uint8_t* period)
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

static void frame_height_row_build(const FrameView& view, WaterPhases phases, int32_t y, HeightRows& rows)
{
    if (view.height_map && y < view.height)
        frame_height_period(view, phases, y, rows.periods[y % 3]);
}

void frame_height_rows_next(const FrameView& view, WaterPhases phases, int32_t first, int32_t y, HeightRows& rows)
{
    if (y == first) {
        std::memset(rows.periods, 0, sizeof rows.periods);
        frame_height_row_build(view, phases, y - 1, rows);
        frame_height_row_build(view, phases, y, rows);
    }
    frame_height_row_build(view, phases, y + 1, rows);
    rows.above = rows.periods[(y - 1) % 3];
    rows.row = rows.periods[y % 3];
    rows.below = rows.periods[(y + 1) % 3];
}

const uint8_t* frame_page_row(const FrameView& view, int32_t page_row, int32_t y)
{
    if (!view.page || y < 1 || y > view.height - 2)
        return nullptr;
    const int64_t row = int64_t(page_row) + y - 1;
    return row >= 0 && row < view.page_height ? view.page + row * view.width : nullptr;
}

// Without a branch on the page value, which text pages make hard to predict: each pixel
// is blended and the result kept where the value is not 128.
static void frame_blend_row(uint32_t* out, const uint8_t* page, int32_t width)
{
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t pixel = out[x];
        const uint32_t shifted = frame_shift(pixel, int32_t(page[x]) - BLEND_NEUTRAL);
        out[x] = page[x] == BLEND_NEUTRAL ? pixel : shifted;
    }
}

void frame_refract_table(const uint8_t* above, const uint8_t* row, const uint8_t* below, int32_t width,
                         RefractTable& table)
{
    table.low = INT32_MAX;
    table.high = INT32_MIN;
    for (int32_t i = 0; i < WATER_SIZE; ++i) {
        const int32_t d = 4 * ((int32_t(above[i]) - int32_t(below[i])) * width +
                               (int32_t(row[(i - 1) & WATER_MASK]) - int32_t(row[(i + 1) & WATER_MASK])));
        table.d[i] = table.d[i + WATER_SIZE] = d;
        table.low = d < table.low ? d : table.low;
        table.high = d > table.high ? d : table.high;
    }
}

// The left neighbour of a row's first pixel is the last pixel of the row above, the right
// neighbour of its last pixel the first pixel of the row below.
int32_t frame_refract_index(const uint8_t* above, const uint8_t* row, const uint8_t* below, int32_t width,
                            int32_t pixels, int32_t y, int32_t x)
{
    const int32_t i = x & WATER_MASK;
    const int32_t left = x == 0 ? above[(width - 1) & WATER_MASK] : row[(x - 1) & WATER_MASK];
    const int32_t right = x == width - 1 ? below[0] : row[(x + 1) & WATER_MASK];
    const int32_t d = 4 * ((int32_t(above[i]) - int32_t(below[i])) * width + (left - right));
    return frame_wrap_index(y * width + x + d, pixels);
}

void frame_refract_ends(const FrameView& view, const HeightRows& rows, const uint8_t* page, int32_t y)
{
    const int32_t width = view.width;
    const int32_t pixels = width * view.height;
    uint32_t* out = view.screen + int64_t(y) * width;
    for (int32_t x : {int32_t(0), width - 1}) {
        const uint32_t pixel =
            view.background[frame_refract_index(rows.above, rows.row, rows.below, width, pixels, y, x)];
        out[x] = page ? frame_blend(pixel, page[x]) : pixel;
    }
}

void frame_refract_wrap(RefractTable& table, int32_t width, int32_t pixels, int32_t y)
{
    const int32_t row_start = y * width;
    // Most rows of gentle water read inside the screen as they are.
    if (int64_t(row_start) + 1 + table.low >= 0 && int64_t(row_start) + width - 2 + table.high < pixels) {
        table.wrap_from = pixels - (row_start + table.high);
        return;
    }
    // The entries of steep water go either way at random, so no step below branches on
    // an entry's value. Reads within one screen of the row need one correction each way;
    // the steep slopes of a small screen reach several screens away: whole screens added
    // first make every index non-negative, and the remainder brings it back.
    const int64_t lowest = int64_t(row_start) + table.low;
    const int64_t highest = int64_t(row_start) + table.high;
    const bool near = lowest >= -int64_t(pixels) && highest < 2 * int64_t(pixels);
    const uint32_t screens = uint32_t(lowest < 0 ? (-lowest + pixels - 1) / pixels : 0);
    const uint32_t offset = screens * uint32_t(pixels);
    int32_t last = 0;
    for (int32_t i = 0; i < WATER_SIZE; ++i) {
        int32_t s = row_start + table.d[i];
        if (near) {
            s += pixels & -int32_t(s < 0);
            s -= pixels & -int32_t(s >= pixels);
        } else {
            s = int32_t((uint32_t(s) + offset) % uint32_t(pixels));
        }
        last = s > last ? s : last;
        table.d[i] = table.d[i + WATER_SIZE] = s - row_start;
    }
    table.wrap_from = pixels - last;
}

// Inner pixels from ... to - 1 of a row: pixel x reads source[x + d(x)], one period of
// the table at a time, so that d(x) is a plain array walk.
static void frame_refract_run(uint32_t* out, const uint32_t* source, const RefractTable& table, int32_t from,
                              int32_t to)
{
    for (int32_t start = from; start < to;) {
        const int32_t period_end = (start | WATER_MASK) + 1;
        const int32_t end = period_end < to ? period_end : to;
        const int32_t* d = table.d + (start & WATER_MASK) - start;
        for (int32_t x = start; x < end; ++x)
            out[x] = source[x + d[x]];
        start = end;
    }
}

void frame_water_fused(const FrameView& view, WaterPhases phases, int32_t page_row, FrameBand band)
{
    const int32_t width = view.width;
    const int32_t pixels = width * view.height;
    const FrameBand rows_drawn = frame_water_band(view, band);
    HeightRows rows;
    RefractTable table;
    for (int32_t y = rows_drawn.first; y < rows_drawn.end; ++y) {
        frame_height_rows_next(view, phases, rows_drawn.first, y, rows);
        uint32_t* out = view.screen + int64_t(y) * width;
        const uint8_t* page = frame_page_row(view, page_row, y);
        if (!view.background) {
            std::memset(out, 0, size_t(width) * 4);
        } else {
            frame_refract_table(rows.above, rows.row, rows.below, width, table);
            frame_refract_wrap(table, width, pixels, y);
            const int32_t split = table.wrap_from < width - 1 ? table.wrap_from : width - 1;
            frame_refract_run(out, view.background + int64_t(y) * width, table, 1, split);
            for (int32_t x = split > 1 ? split : 1; x < width - 1; ++x)
                out[x] = view.background[frame_wrapped_index(table, y * width, pixels, x)];
            frame_refract_ends(view, rows, nullptr, y);
        }
        if (page)
            frame_blend_row(out, page, width);
    }
}

int32_t frame_wrap_band_row(const FrameView& view, int32_t first_row, FrameBand band)
{
    return view.background_height > 0 ? int32_t((int64_t(first_row) + band.first) % view.background_height) : 0;
}

void frame_wrap_fused(const FrameView& view, int32_t first_row, int32_t page_row, FrameBand band)
{
    const int32_t width = view.width;
    int32_t r = frame_wrap_band_row(view, first_row, band);
    for (int32_t y = band.first; y < band.end; ++y) {
        uint32_t* out = view.screen + int64_t(y) * width;
        if (!view.background) {
            std::memset(out, 0, size_t(width) * 4);
        } else {
            std::memcpy(out, view.background + int64_t(r) * view.background_width, size_t(width) * 4);
            if (++r == view.background_height)
                r = 0;
        }
        if (const uint8_t* page = frame_page_row(view, page_row, y))
            frame_blend_row(out, page, width);
    }
}

void frame_overlay_fused(const FrameView& view, int32_t page_row, FrameBand band)
{
    for (int32_t y = band.first; y < band.end; ++y)
        if (const uint8_t* page = frame_page_row(view, page_row, y))
            frame_blend_row(view.screen + int64_t(y) * view.width, page, view.width);
}
