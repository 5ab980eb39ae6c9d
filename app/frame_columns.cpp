#include "app/frame_columns.h"

#include <cstring>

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
    const auto* source = reinterpret_cast<const uint32_t*>(background->pixels);
    const size_t margin = size_t(FRAME_COLUMNS_MARGIN_ROWS) * size_t(layout.stride) * 4;
    std::memset(words, 0, margin);
    std::memset(words + (int64_t(height) + FRAME_COLUMNS_MARGIN_ROWS) * layout.stride, 0, margin);
    // Place K - 1 of the classes from W - 256 × (K - 1) on is past the row's end.
    const int32_t short_from = width - (layout.places - 1) * FRAME_COLUMNS_CLASSES;
    for (int32_t r = 0; r < height; ++r) {
        uint32_t* row = words + (int64_t(r) + FRAME_COLUMNS_MARGIN_ROWS) * layout.stride;
        const uint32_t* from = source + int64_t(r) * width;
        for (int32_t c = 0; c < width; ++c)
            row[frame_columns_place(layout, 0, c)] = from[c];
        for (int32_t i = short_from; i < FRAME_COLUMNS_CLASSES; ++i)
            row[i * layout.places + layout.places - 1] = 0;
    }
    return columns;
}

bool frame_columns_fit(const Image* columns, int32_t width, int32_t height)
{
    return columns && columns->pixels && width > 0 && height > 0 &&
           columns->width == frame_columns_geometry(width).stride &&
           columns->height == int64_t(height) + 2 * FRAME_COLUMNS_MARGIN_ROWS;
}
