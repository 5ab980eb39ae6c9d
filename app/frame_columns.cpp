#include "app/frame_columns.h"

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

Image* frame_columns_for_page(const Image* background, int32_t water_mode, int32_t width, int32_t height)
{
    const bool pays = int64_t(width) * height * 4 >= FRAME_COLUMNS_MIN_BYTES;
    return water_mode == 1 && frame_kernels().reads_columns && pays ? frame_columns_make(background, width, height)
                                                                     : nullptr;
}

bool frame_columns_fit(const Image* columns, int32_t width, int32_t height)
{
    return columns && columns->pixels && width > 0 && height > 0 &&
           columns->width == frame_columns_geometry(width).stride &&
           columns->height == int64_t(height) + 2 * FRAME_COLUMNS_MARGIN_ROWS;
}
