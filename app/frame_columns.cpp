#include "app/frame_columns.h"

#include <algorithm>
#include <cstring>

#include "app/frame_internal.h"
#include "app/frame_pool.h"
#include "core/pool.h"

// The rows one drawing thread lays out: part `part` of `parts` equal bands.
struct FrameColumnsJob {
    uint32_t* words;  // layout row 0
    const uint32_t* source;
    FrameColumns layout;
    int32_t width;
    int32_t height;
    int32_t parts;
};

static void frame_columns_band(void* context, int32_t part)
{
    const FrameColumnsJob& job = *static_cast<const FrameColumnsJob*>(context);
    const FrameColumns layout = job.layout;
    // Place K - 1 of the classes from W - 256 × (K - 1) on is past the row's end.
    const int32_t short_from = job.width - (layout.places - 1) * FRAME_COLUMNS_CLASSES;
    const int32_t end = int32_t(int64_t(job.height) * (part + 1) / job.parts);
    for (int32_t r = int32_t(int64_t(job.height) * part / job.parts); r < end; ++r) {
        uint32_t* row = job.words + int64_t(r) * layout.stride;
        const uint32_t* from = job.source + int64_t(r) * job.width;
        for (int32_t c = 0; c < job.width; ++c)
            row[frame_columns_place(layout, 0, c)] = from[c];
        for (int32_t i = short_from; i < FRAME_COLUMNS_CLASSES; ++i)
            row[i * layout.places + layout.places - 1] = 0;
    }
}

Image* frame_columns_make(const Image* background, int32_t width, int32_t height)
{
    if (!background || !background->pixels || width <= 0 || height <= 0 || background->width != width ||
        background->height < height)
        return nullptr;
    const FrameColumns layout = frame_columns_geometry(width);
    Image* columns = image_new(layout.stride, height + 2 * FRAME_COLUMNS_MARGIN_ROWS, 4);
    if (!columns)
        return nullptr;
    auto* words = reinterpret_cast<uint32_t*>(columns->pixels);
    const size_t margin = size_t(FRAME_COLUMNS_MARGIN_ROWS) * size_t(layout.stride) * 4;
    std::memset(words, 0, margin);
    std::memset(words + (int64_t(height) + FRAME_COLUMNS_MARGIN_ROWS) * layout.stride, 0, margin);
    FrameColumnsJob job = {.words = words + int64_t(FRAME_COLUMNS_MARGIN_ROWS) * layout.stride,
                           .source = reinterpret_cast<const uint32_t*>(background->pixels),
                           .layout = layout,
                           .width = width,
                           .height = height,
                           .parts = frame_pool_threads()};
    pool_run(job.parts, frame_columns_band, &job);
    return columns;
}

// What a water picture (or null) gives the height differences: its least and largest
// value, and its largest change between rows two apart and between columns two apart,
// both wrapping at 256 as the refraction reads them.
struct WaterSteps {
    int32_t low = 0, high = 0, vertical = 0, horizontal = 0;
};

// |a - b| of two bytes, in bytes.
static inline uint8_t frame_byte_distance(uint8_t a, uint8_t b) { return uint8_t(std::max(a, b) - std::min(a, b)); }

static WaterSteps frame_water_steps(const uint8_t* water)
{
    WaterSteps steps;
    if (!water)
        return steps;
    // Whole rows of bytes at a time, so that the compiler takes 16 of them a step: a call
    // at every page switch then costs about 40 microseconds instead of 440.
    uint8_t low = 255, high = 0, vertical = 0, horizontal = 0;
    for (int32_t r = 0; r < WATER_SIZE; ++r) {
        const uint8_t* row = water + r * WATER_SIZE;
        const uint8_t* up = water + ((r + WATER_SIZE - 1) & WATER_MASK) * WATER_SIZE;
        const uint8_t* down = water + ((r + 1) & WATER_MASK) * WATER_SIZE;
        for (int32_t c = 0; c < WATER_SIZE; ++c) {
            low = std::min(low, row[c]);
            high = std::max(high, row[c]);
            vertical = std::max(vertical, frame_byte_distance(up[c], down[c]));
        }
        for (int32_t c = 1; c + 1 < WATER_SIZE; ++c)
            horizontal = std::max(horizontal, frame_byte_distance(row[c - 1], row[c + 1]));
        horizontal = std::max({horizontal, frame_byte_distance(row[WATER_SIZE - 1], row[1]),
                               frame_byte_distance(row[WATER_SIZE - 2], row[0])});
    }
    return {low, high, vertical, horizontal};
}

bool frame_water_can_be_steep(const uint8_t* water1, const uint8_t* water2, int32_t width)
{
    const WaterSteps first = frame_water_steps(water1);
    const WaterSteps second = frame_water_steps(water2);
    // The height first - second stays on one side of 0 for every pair: a byte, or a byte
    // less 256 for all of them, so that the wrap adds the same 256 to every height.
    const bool one_side = first.low - second.high >= 0 || first.high - second.low < 0;
    const int64_t vertical = one_side ? first.vertical + second.vertical : 255;
    const int64_t horizontal = one_side ? first.horizontal + second.horizontal : 255;
    // A table entry is 4 × (dv × W + dh): over a row the entries span at most twice the
    // largest of them.
    return 2 * 4 * (vertical * width + horizontal) > int64_t(FRAME_STEEP_ROWS) * width;
}

void frame_columns_for_page(ShowState& show, int32_t width, int32_t height)
{
    const int64_t bytes = int64_t(width) * height * 4;
    show.columns_every_steep_row = bytes >= FRAME_COLUMNS_EVERY_STEEP_BYTES;
    const bool pays = bytes >= FRAME_COLUMNS_MIN_BYTES;
    show.water_columns =
        show.water_mode == 1 && frame_kernels().reads_columns && pays &&
                frame_water_can_be_steep(frame_water_pixels(show.water1), frame_water_pixels(show.water2), width)
            ? frame_columns_make(show.background, width, height)
            : nullptr;
}

bool frame_columns_fit(const Image* columns, int32_t width, int32_t height)
{
    return columns && columns->pixels && width > 0 && height > 0 &&
           columns->width == frame_columns_geometry(width).stride &&
           columns->height == int64_t(height) + 2 * FRAME_COLUMNS_MARGIN_ROWS;
}
