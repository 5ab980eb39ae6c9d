// font_measure: the ink columns of each glyph cell of a grey font picture.
#include "image/font.h"

#include <cstddef>

#include "core/mem.h"
#include "image/jpeg.h"

FontMetrics g_font;

// A grey value above this is ink.
static constexpr uint8_t FONT_INK = 5;

void font_release()
{
    // The font keeps the picture's pixels, and with them its hold on the decoder.
    if (g_font.font_image.pixels) {
        mem_free(g_font.font_image.pixels);
        jpeg_unhold();
    }
    mem_fill(&g_font, sizeof g_font, 0);
}

// Measures the cell at cx, cy; columns and rows past the picture's edges are not read.
static void font_measure_cell(int32_t glyph, int32_t cx, int32_t cy)
{
    const Image& font = g_font.font_image;
    const int32_t cell_columns = cx + g_font.cell_width <= font.width ? g_font.cell_width : font.width - cx;
    const int32_t cell_rows = cy + g_font.cell_height <= font.height ? g_font.cell_height : font.height - cy;
    int32_t left = g_font.cell_width;
    int32_t right = 0;
    bool ink = false;
    for (int32_t r = 0; r < cell_rows; ++r) {
        const uint8_t* row = font.pixels + static_cast<size_t>(cy + r) * static_cast<size_t>(font.width) + cx;
        for (int32_t k = 0; k < cell_columns; ++k) {
            if (row[k] > FONT_INK) {
                ink = true;
                if (k < left)
                    left = k;
                if (k > right)
                    right = k;
            }
        }
    }
    // A cell without ink spans its whole width from its left edge.
    if (!ink) {
        left = 0;
        right = g_font.cell_width - 1;
    }
    g_font.glyph_left[glyph] = left;
    g_font.glyph_width[glyph] = right - left + 1;
    g_font.glyph_start[glyph] = cy * font.width + cx + left;
}

void font_measure(const char* path, int32_t columns, int32_t rows)
{
    font_release();
    g_font.columns = columns;
    g_font.rows = rows;
    if (Image* image = image_load(path, IMAGE_GREY)) {
        g_font.font_image = *image;
        mem_free(image);
    }
    const Image& font = g_font.font_image;
    if (!font.pixels)
        return;
    g_font.cell_width = columns > 0 ? font.width / columns : 0;
    g_font.cell_height = rows > 0 ? font.height / rows : 0;
    // A grid finer than the picture has cells of no size: nothing to measure.
    if (g_font.cell_width == 0 || g_font.cell_height == 0)
        return;
    int32_t glyph = 0;
    for (int32_t cy = 0; cy < font.height; cy += g_font.cell_height)
        for (int32_t cx = 0; cx < font.width && glyph < FONT_GLYPH_MAX; cx += g_font.cell_width)
            font_measure_cell(glyph++, cx, cy);
}
