// Shared by the implementations of the frame steps (reference, fused, vector): the
// checks that say which layers can be drawn, the per-frame values of the water phases,
// the per-pixel blend of the page, and the kernel table compose_frame draws through.
#pragma once
#include <cstdint>

#include "app/frame.h"
#include "app/show.h"
#include "core/vector.h"


constexpr int32_t WATER_SIZE = 256;
constexpr int32_t WATER_MASK = 255;
constexpr int32_t BLEND_NEUTRAL = 128;
constexpr float FRICTION = 60.0f;
constexpr float WATER_SPEED = 15.0f;
constexpr float ONE_THIRD = 0.33333334f;

// Screens above these sizes are not drawn: within them every index of a frame, the
// refraction's displaced index n + d with |d| <= 4 × (255 × W + 255) included, fits a
// signed 32-bit integer, and dv × W fits the 16-bit multiply of the vector path. The
// largest screen the window takes (16384 × 16384) is inside.
constexpr int64_t FRAME_MAX_PIXELS = int64_t(1) << 28;
constexpr int32_t FRAME_MAX_WIDTH = 32767;

// The screen and pictures as one frame sees them. A picture that is missing or does
// not have the size its role needs is null here: its layer is left out.
struct FrameView {
    int32_t width;   // W
    int32_t height;  // H
    uint32_t* screen;
    uint8_t* height_map;       // W x H bytes, or null: the refraction then sees a flat map;
                               // only the reference path stores it
    const uint8_t* water1;     // 256 x 256, or null: contributes 0 to the height map
    const uint8_t* water2;     // 256 x 256, or null
    const uint32_t* background;
    int32_t background_width;   // row stride of background
    int32_t background_height;  // wrap length in the wrapping mode
    const uint32_t* columns;    // water mode: the background in column-class layout
                                // (app/frame_columns.h) from layout row 0, or null
    int32_t columns_far_entries;  // a steep row reads `columns` where at least this many
                                  // of its table entries read far (0: every steep row)
    const uint8_t* page;        // W wide, or null: no overlay
    int32_t page_height;
};

// Values of the water steps W1 and W3 for the current phases and scroll.
struct WaterPhases {
    int32_t ca, ra, cb, rb;
};

// False when there is no screen or it is too large to draw: the frame then draws nothing.
bool frame_view(FrameView& view);
// The pixels of a 256 x 256 water picture as the view takes them, or null when it is
// missing or has another size.
const uint8_t* frame_water_pixels(const Image* water);

// Converts toward zero into a signed 32-bit integer; values beyond its range saturate
// and NaN gives 0, so that no conversion is undefined.
int32_t frame_trunc(double value);

WaterPhases frame_water_phases();
void frame_advance_water();  // W5
uint32_t frame_motion_advance();  // motion steps 1 to 4; gives the tick count "now"

// Page row shown on screen row 1 (motion step 5's start index divided by the width).
int32_t frame_page_first_row();

// Wrapping mode: background row shown on screen row 0 (B1).
int32_t frame_wrap_first_row(const FrameView& view);

// The refraction's displaced index s = n + d brought into 0 ... W x H - 1.
inline int32_t frame_wrap_index(int32_t s, int32_t pixels)
{
    if (s < 0)
        s += pixels;
    if (s >= pixels)
        s -= pixels;
    if (s < 0 || s >= pixels) {
        s %= pixels;
        if (s < 0)
            s += pixels;
    }
    return s;
}

// Adds o to red, green and blue, each limited to 0 ... 255; the top byte becomes 0.
inline uint32_t frame_shift(uint32_t pixel, int32_t o)
{
    int32_t red = int32_t((pixel >> 16) & 0xFF) + o;
    int32_t green = int32_t((pixel >> 8) & 0xFF) + o;
    int32_t blue = int32_t(pixel & 0xFF) + o;
    red = red < 0 ? 0 : red > 255 ? 255 : red;
    green = green < 0 ? 0 : green > 255 ? 255 : green;
    blue = blue < 0 ? 0 : blue > 255 ? 255 : blue;
    return uint32_t(red) * 65536u + uint32_t(green) * 256u + uint32_t(blue);
}

// Page value v over one screen pixel: 128 leaves it, any other value adds v - 128 to
// red, green and blue, limited to 0 ... 255, and clears the top byte.
inline uint32_t frame_blend(uint32_t pixel, int32_t v)
{
    return v == BLEND_NEUTRAL ? pixel : frame_shift(pixel, v - BLEND_NEUTRAL);
}

// The height-map rows of the water steps W2 and W3 that the refraction of one screen row
// reads: the rows above, at and below it. Both water coordinates wrap with a period of
// 256 columns, so a row is its first 256 values repeated: the fused paths keep only these
// periods of the last three rows, built just ahead of the refraction that reads them, and
// never store the map itself. Without a map the rows are all 0, a flat map.
struct HeightRows {
    alignas(32) uint8_t periods[3][WATER_SIZE];
    const uint8_t* above;
    const uint8_t* row;
    const uint8_t* below;
};
// For the screen rows y = first ... of a band, 1 <= first, y <= H - 2, in this order:
// builds row y + 1 (rows first - 1 to first + 1 for y = first) and points above, row and
// below at rows y - 1, y and y + 1.
void frame_height_rows_next(const FrameView& view, WaterPhases phases, int32_t first, int32_t y, HeightRows& rows);

// The refraction of one screen row y, 1 <= y <= H - 2. As the height rows repeat every
// 256 columns, so does the displacement d of every pixel whose neighbours to the left
// and right lie in its own row (x = 1 ... W - 2): d(x) = table[x mod 256]. The table
// holds two periods so that 8 or 16 consecutive entries can be read from any start.
// low and high bound d over the period: the rows of the background the row reads.
struct RefractTable {
    alignas(32) int32_t d[2 * WATER_SIZE];
    int32_t low;
    int32_t high;
    int32_t wrap_from;  // set by frame_refract_wrap
};
void frame_refract_table(const uint8_t* above, const uint8_t* row, const uint8_t* below, int32_t width,
                         RefractTable& table);
// The displaced index of pixel x of row y, at the row's ends included, from the three
// height periods.
int32_t frame_refract_index(const uint8_t* above, const uint8_t* row, const uint8_t* below, int32_t width,
                            int32_t pixels, int32_t y, int32_t x);
// The two end pixels of water row y, with the page blended in where page is not null:
// for the kernels whose inner pixels blend the page as they draw them.
void frame_refract_ends(const FrameView& view, const HeightRows& rows, const uint8_t* page, int32_t y);
// Brings the reads of row y into the screen once per table entry instead of once per
// pixel. In a row that reads outside the screen, each d[i] becomes wrap(y × W + d[i]) -
// y × W, so that 0 <= y × W + d < W × H; a row that reads inside keeps its table. Either
// way pixel x reads y × W + x + d[x mod 256], which passes the screen's end only where
// x >= wrap_from, and there by less than W, so one subtraction of W × H brings it back
// (frame_wrapped_index). In most rows wrap_from is past W - 2: no pixel needs the
// subtraction, and the row is a plain array walk.
void frame_refract_wrap(RefractTable& table, int32_t width, int32_t pixels, int32_t y);
inline int32_t frame_wrapped_index(const RefractTable& table, int32_t row_start, int32_t pixels, int32_t x)
{
    const int32_t s = row_start + x + table.d[x & WATER_MASK];
    return s >= pixels ? s - pixels : s;
}

// Screen row y's page row, or null when the page is missing or does not reach it.
const uint8_t* frame_page_row(const FrameView& view, int32_t page_row, int32_t y);

// The screen rows first ... end - 1, the part of a frame one thread draws.
struct FrameBand {
    int32_t first;
    int32_t end;
};

// The rows of a band the water frame draws: those inside 1 ... H - 2.
inline FrameBand frame_water_band(const FrameView& view, FrameBand band)
{
    return {band.first > 1 ? band.first : 1, band.end < view.height - 1 ? band.end : view.height - 1};
}

// Wrapping mode: the background row shown on the band's first row, from the one shown on
// screen row 0.
int32_t frame_wrap_band_row(const FrameView& view, int32_t first_row, FrameBand band);

// The pixel work of one path: the background layer with the page over it from page row
// page_row (water mode with the phases, or the wrapping mode from background row
// first_row), and the page alone over what the screen holds (motion_step), each on a
// view frame_view accepted. The fused and vector kernels draw the rows of `band` only,
// so that bands may be drawn side by side on several threads; the reference kernels run
// the steps over the whole screen, band or not. Every path gives the same bytes.
struct FrameKernels {
    VectorLevel needs;  // what the path asks of the processor
    bool whole_frame;   // the kernels draw every row: the frame is one band on one thread
    bool reads_columns; // the water kernel reads the background's column-class layout
    void (*water)(const FrameView& view, WaterPhases phases, int32_t page_row, FrameBand band);
    void (*wrap)(const FrameView& view, int32_t first_row, int32_t page_row, FrameBand band);
    void (*overlay)(const FrameView& view, int32_t page_row, FrameBand band);
};

// The picked table, the best path's until frame_select_path picks another.
const FrameKernels& frame_kernels();

// One layer of one frame with every value its bands need, taken on the main thread
// before any band is drawn: the kernels only read the view's pictures and write the
// screen rows of their own band.
enum FrameLayer { FRAME_WATER, FRAME_WRAP, FRAME_OVERLAY };
struct FrameJob {
    const FrameKernels* kernels;
    FrameLayer layer;
    FrameView view = {};
    WaterPhases phases = {};  // FRAME_WATER
    int32_t first_row = 0;    // FRAME_WRAP
    int32_t page_row = 0;
    int32_t threads = 0;      // the most drawing threads it takes; 0: all of them
};
// Draws the job: in bands over the drawing threads (frame_pool.h), or whole on the
// calling thread with kernels that draw the whole frame. Gives the threads it drew on.
int32_t frame_draw(const FrameJob& job);

// The implementations of the pixel work. The reference runs the steps one loop each;
// the others run the background layer and the overlay in one pass over the rows.
void frame_water_reference(const FrameView& view, WaterPhases phases, int32_t page_row, FrameBand band);
void frame_wrap_reference(const FrameView& view, int32_t first_row, int32_t page_row, FrameBand band);
void frame_overlay_reference(const FrameView& view, int32_t page_row, FrameBand band);

void frame_water_fused(const FrameView& view, WaterPhases phases, int32_t page_row, FrameBand band);
void frame_wrap_fused(const FrameView& view, int32_t first_row, int32_t page_row, FrameBand band);
void frame_overlay_fused(const FrameView& view, int32_t page_row, FrameBand band);

#if OMBREL_X86_VECTOR
void frame_water_vector(const FrameView& view, WaterPhases phases, int32_t page_row, FrameBand band);
void frame_wrap_vector(const FrameView& view, int32_t first_row, int32_t page_row, FrameBand band);
void frame_overlay_vector(const FrameView& view, int32_t page_row, FrameBand band);
#endif
#if OMBREL_WASM_VECTOR
void frame_water_wasm(const FrameView& view, WaterPhases phases, int32_t page_row, FrameBand band);
void frame_wrap_wasm(const FrameView& view, int32_t first_row, int32_t page_row, FrameBand band);
void frame_overlay_wasm(const FrameView& view, int32_t page_row, FrameBand band);
#endif
