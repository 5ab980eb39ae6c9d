// The water background in column-class layout: each background row's pixels ordered by
// their column modulo 256, so that the pixels one refraction table entry reads in a
// screen row (columns c, c + 256, c + 512 ...) lie side by side. The page switch makes it
// with the water background and releases it with it (frame_columns_make); the AVX2 water
// kernel reads it, and the tests and the frame bench make their own.
#pragma once
#include <cstdint>

#include "app/show.h"
#include "image/image.h"

// The layout of a W-wide background: K = ceil(W / 256) places per column class (1 below
// 256 columns), and rows of P = 256 × K words, W rounded up. Pixel (c, r) is word
// (c mod 256) × K + c / 256 of layout row r; the places of a class that pass W hold 0.
// The picture holds a margin row above and below the H layout rows (its rows are H + 2),
// so that loads of up to K + 7 words from any place of a layout row stay inside it.
// Worked example, 1920 x 1080: K = 8, P = 2048; pixel (1000, 5) is class 232, place 3,
// word 232 × 8 + 3 = 1859 of layout row 5, picture row 6. The picture is 2048 x 1082
// words, 8.9 MB beside the background's 8.3 MB; at 3840 x 2160 (K = 15, P = 3840) it is
// the background's 33.2 MB and two rows.
struct FrameColumns {
    int32_t places;  // K
    int32_t stride;  // P, words a layout row
};

constexpr int32_t FRAME_COLUMNS_CLASSES = 256;
constexpr int32_t FRAME_COLUMNS_MARGIN_ROWS = 1;

constexpr FrameColumns frame_columns_geometry(int32_t width)
{
    const int32_t places = width > FRAME_COLUMNS_CLASSES ? (width - 1) / FRAME_COLUMNS_CLASSES + 1 : 1;
    return {places, places * FRAME_COLUMNS_CLASSES};
}

// The word of pixel (column, row), 0 <= column < W, counted from layout row 0.
constexpr int64_t frame_columns_place(FrameColumns layout, int32_t row, int32_t column)
{
    return int64_t(row) * layout.stride + (column % FRAME_COLUMNS_CLASSES) * layout.places +
           column / FRAME_COLUMNS_CLASSES;
}

// A water row whose reads span more than this many background rows is steep: the AVX2
// kernel requests its lines itself and may read it from the layout (app/frame_vector.cpp).
constexpr int32_t FRAME_STEEP_ROWS = 64;

// The page switch makes the layout for backgrounds of at least this many bytes; the
// AVX2 kernel reads it in steep rows (app/frame_vector.cpp; which ones, below).
// Measured with full-range noise on a processor with 1 MB of L2 cache a core and a 32 MB
// last-level cache shared with other work, one thread, against the direct reads in the
// same runs: at 640 x 300 (0.8 MB, within the L2 cache) the layout took 1.8x their time;
// at 1920 x 1080 (8.3 MB, the layout 8.9 MB more) 0.5-0.85x, the lower on a loaded
// machine, whose other work pushes the background out of the shared cache; at
// 3840 x 2160 (33 MB) 0.5-0.6x.
constexpr int64_t FRAME_COLUMNS_MIN_BYTES = int64_t(4) << 20;

// Below FRAME_COLUMNS_EVERY_STEEP_BYTES a steep row reads the layout only where most of
// its 256 table entries read more than FRAME_STEEP_ROWS rows away. In pictures of sharp
// features (lettering, dots) most entries of a steep row read near it, where the row
// prefetch has brought the background in, and the direct reads are faster; the layout's
// loads would miss the cache for near and far entries alike. In full-range noise nearly
// every entry reads far and the layout is faster. Measured at 1920 x 1080 and
// 3840 x 2160: the steep rows of noise have 192-255 far entries, those of lettering and
// dots 0-159. In the same runs, taking the layout from 128 far entries made lettering and
// dots at 1080p 1.05-1.2x dearer, from 224 sent a third of the noise rows back to the
// direct reads and noise at 4K took 1.7x the time.
constexpr int32_t FRAME_COLUMNS_FAR_ENTRIES = 160;

// From backgrounds of this many bytes, which no longer fit the last-level cache, every steep
// row reads the layout: there the direct reads of sharp features miss the cache too, even
// with their lines requested ahead. In the running program at 3840 x 2160 (2 alternating
// rounds), dots took 4.07 ms a presented frame and lettering 4.42 with every steep row
// reading the layout, 4.54 and 4.67 with the scattered ones alone.
constexpr int64_t FRAME_COLUMNS_EVERY_STEEP_BYTES = int64_t(16) << 20;

// The first `height` rows of a `width`-wide screen-format background in the layout, as a
// picture of P x (height + 2) words, laid out in bands on the drawing threads
// (app/frame_pool.h); null when the background is not `width` wide and at least `height`
// tall, or memory runs out. Main thread only.
Image* frame_columns_make(const Image* background, int32_t width, int32_t height);

// True when the two water pictures (256 x 256, or null: a flat picture) can make a row of
// a `width`-wide screen steep at some phase. The height map is the first picture less the
// second, modulo 256; while that difference keeps one side of 0 for every pair of values,
// a row's vertical and horizontal height differences stay within the sums of the pictures'
// own largest changes two rows or columns apart, else anywhere up to 255. A gentle pair
// that never wraps, as the shipped one, keeps every row's reads within a few dozen rows
// and never needs the layout.
bool frame_water_can_be_steep(const uint8_t* water1, const uint8_t* water2, int32_t width);

// The layout a page switch gives show.background on a `width` x `height` screen, into
// show.water_columns: frame_columns_make's in water mode (1), where the drawing kernels
// read it, the background has FRAME_COLUMNS_MIN_BYTES or more and show's water pictures
// can make a row steep; else null. Sets show.columns_every_steep_row from the size too.
// The frame bench takes it as the page switch does.
void frame_columns_for_page(ShowState& show, int32_t width, int32_t height);

// True when `columns` has the layout's picture size for a width x height background.
bool frame_columns_fit(const Image* columns, int32_t width, int32_t height);
