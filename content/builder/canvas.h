// The grey page picture while it is drawn: a base tone per pixel (128 leaves the screen
// unchanged, lower darkens, higher lightens) and an ink layer with coverage on top. The
// finished picture gives every ink shape a dark halo so that bright text stays readable
// over light and dark backgrounds alike.
#pragma once
#include <cstdint>
#include <vector>

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<float> base;   // tone under the ink
    std::vector<float> ink;    // ink tone times coverage
    std::vector<float> cover;  // ink coverage, 0 ... 1
    int ink_bottom = 0;        // rows 0 ... ink_bottom - 1 hold all the ink
    int mark_top = 0;          // rows mark_top ... mark_bottom - 1 hold the ink laid
    int mark_bottom = 0;       // since the last canvas_mark (none: mark_top >= mark_bottom)
};

void canvas_init(Canvas& canvas, int width, int height, float tone);

// Starts a new mark: the rows that the ink laid from now on touches.
void canvas_mark(Canvas& canvas);

// Lays ink of the given tone with coverage alpha over pixel (x, y); outside pixels are skipped.
void canvas_plot(Canvas& canvas, int x, int y, float tone, float alpha);

// Sets the base tone of a rectangle (x0, y0 included, x1, y1 excluded) with edges that
// blend into the surrounding tone over soft pixels.
void canvas_tone(Canvas& canvas, int x0, int y0, int x1, int y1, float tone, float soft);

// Anti-aliased shapes in ink.
void canvas_line(Canvas& canvas, double x0, double y0, double x1, double y1, double width, float tone);
void canvas_fill(Canvas& canvas, int x0, int y0, int x1, int y1, float tone);
void canvas_disc(Canvas& canvas, double cx, double cy, double radius, float tone);

// The first rows of the finished picture, grey bytes: base, halo of halo_radius pixels in
// halo_tone, then the ink.
std::vector<uint8_t> canvas_finish(const Canvas& canvas, int rows, float halo_tone, float halo_radius);
