// Text set with FreeType: fonts at a pixel size, UTF-8 decoding, measuring and drawing a
// line of text through a callback that receives each pixel's coverage.
#pragma once
#include <functional>
#include <string>

struct FontFace {
    void* face = nullptr;  // the FreeType face
    int ascent = 0;        // pixels above the baseline
    int descent = 0;       // pixels below the baseline
};

using TextPlot = std::function<void(int x, int y, float coverage)>;

FontFace text_font(const std::string& path, int pixel_size);
std::u32string text_utf8(const std::string& utf8);

// Advance width of the line in pixels.
int text_width(const FontFace& font, const std::u32string& line);

// Draws the line with its pen starting at x on the baseline y.
void text_draw(const FontFace& font, int x, int baseline, const std::u32string& line, const TextPlot& plot);

// Ink box of one character drawn with the pen at (0, 0): columns left ... right - 1, rows top ... bottom - 1.
struct GlyphBox {
    int left, right, top, bottom;
};
GlyphBox text_glyph_box(const FontFace& font, char32_t code);
