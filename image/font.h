// Font metrics: font_measure loads a grey font picture laid out as a grid of glyph cells
// and measures the ink columns of each cell into the single FontMetrics record g_font.
// Called once at start-up; font_release gives the font picture back at shutdown.
#pragma once
#include <cstdint>

#include "image/image.h"

constexpr int32_t FONT_GLYPH_MAX = 512;

struct FontMetrics {
    Image font_image;    // IMAGE_GREY; pixels null when the font could not be loaded
    int32_t columns;     // grid columns, from the caller
    int32_t rows;        // grid rows, from the caller
    int32_t cell_width;  // font_image.width / columns (0 when columns is not positive)
    int32_t cell_height; // font_image.height / rows (0 when rows is not positive)
    int32_t glyph_left[FONT_GLYPH_MAX];   // first ink column from the cell's left edge
    int32_t glyph_width[FONT_GLYPH_MAX];  // columns from the first to the last ink column
    int32_t glyph_start[FONT_GLYPH_MAX];  // pixel index of the cell's top row at glyph_left
};

extern FontMetrics g_font;

// Fills g_font from the picture at `path` with a grid of columns x rows cells. A missing
// font, a grid of 0 or one larger than the picture leaves no glyphs measured.
void font_measure(const char* path, int32_t columns, int32_t rows);

// Releases g_font's picture, when it has one, and clears the record.
void font_release();
