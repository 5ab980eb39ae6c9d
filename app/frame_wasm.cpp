// The fused frame with WebAssembly's 128-bit SIMD, for the browser: the refraction's
// periodic displacement table of each row is computed 8 entries at once (one dot product
// gives dv × W + dh for each), each row's reads go straight into vector registers, and
// the page blend works on 4 pixels at once with saturating byte arithmetic, skipping
// groups of 16 neutral page values. The web build compiles it when its SIMD is on.
#include "app/frame_internal.h"

#if OMBREL_WASM_VECTOR
#include <wasm_simd128.h>

#include <cstring>

// Page values q × 4 ... q × 4 + 3 of the 16 in v, each spread over the four bytes of its
// pixel.
template <int Q>
static inline v128_t frame_spread(v128_t v)
{
    return wasm_i8x16_shuffle(v, v, 4 * Q, 4 * Q, 4 * Q, 4 * Q, 4 * Q + 1, 4 * Q + 1, 4 * Q + 1, 4 * Q + 1,
                              4 * Q + 2, 4 * Q + 2, 4 * Q + 2, 4 * Q + 2, 4 * Q + 3, 4 * Q + 3, 4 * Q + 3, 4 * Q + 3);
}

// Four pixels under their spread page values: each of the four bytes of a pixel gets
// v - 128 added with saturation (as two saturating steps, the positive and the negative
// part), then the top byte is cleared where v is not 128. Where v is 128 both parts are
// 0 and the pixel keeps all its bytes.
static inline v128_t frame_blend4(v128_t pixels, v128_t bytes)
{
    const v128_t neutral = wasm_i8x16_splat(char(BLEND_NEUTRAL));
    const v128_t raised = wasm_u8x16_add_sat(pixels, wasm_u8x16_sub_sat(bytes, neutral));
    const v128_t blended = wasm_u8x16_sub_sat(raised, wasm_u8x16_sub_sat(neutral, bytes));
    const v128_t kept = wasm_i32x4_eq(bytes, neutral);
    const v128_t clear = wasm_v128_andnot(wasm_i32x4_splat(int32_t(0xFF000000u)), kept);
    return wasm_v128_andnot(blended, clear);
}

static inline bool frame_all_neutral(v128_t v)
{
    return wasm_i8x16_all_true(wasm_i8x16_eq(v, wasm_i8x16_splat(char(BLEND_NEUTRAL))));
}

// 16 pixels and what to blend into them.
struct FramePixels16 {
    v128_t quads[4];
};

// Stores 16 pixels at out with 16 page values blended in, or as they are when the page
// is missing or all 16 values are 128.
static inline void frame_store16(uint32_t* out, const FramePixels16& pixels, const uint8_t* page)
{
    if (page) {
        const v128_t v = wasm_v128_load(page);
        if (!frame_all_neutral(v)) {
            wasm_v128_store(out, frame_blend4(pixels.quads[0], frame_spread<0>(v)));
            wasm_v128_store(out + 4, frame_blend4(pixels.quads[1], frame_spread<1>(v)));
            wasm_v128_store(out + 8, frame_blend4(pixels.quads[2], frame_spread<2>(v)));
            wasm_v128_store(out + 12, frame_blend4(pixels.quads[3], frame_spread<3>(v)));
            return;
        }
    }
    for (int32_t q = 0; q < 4; ++q)
        wasm_v128_store(out + 4 * q, pixels.quads[q]);
}

// Blends a run of pixels in place with their page values; groups of 16 values that are
// all 128 are neither read nor written.
static void frame_blend_run(uint32_t* row, const uint8_t* page, int32_t count)
{
    int32_t x = 0;
    for (; x + 16 <= count; x += 16) {
        if (frame_all_neutral(wasm_v128_load(page + x)))
            continue;
        FramePixels16 pixels;
        for (int32_t q = 0; q < 4; ++q)
            pixels.quads[q] = wasm_v128_load(row + x + 4 * q);
        frame_store16(row + x, pixels, page + x);
    }
    for (; x < count; ++x)
        if (page[x] != BLEND_NEUTRAL)
            row[x] = frame_blend(row[x], page[x]);
}

static void frame_copy_blend_row(uint32_t* out, const uint32_t* source, const uint8_t* page, int32_t width)
{
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        FramePixels16 pixels;
        for (int32_t q = 0; q < 4; ++q)
            pixels.quads[q] = wasm_v128_load(source + x + 4 * q);
        frame_store16(out + x, pixels, page ? page + x : nullptr);
    }
    for (; x < width; ++x)
        out[x] = page ? frame_blend(source[x], page[x]) : source[x];
}

// The periodic displacements of a row, 8 at a time: the dot product of the pairs
// (dv, dh) with (W, 1) gives dv × W + dh for each of them.
static void frame_refract_table_simd(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                                     int32_t width, RefractTable& table)
{
    // The middle row with one byte of wrap on each side: ring[i] is row[i - 1].
    alignas(16) uint8_t ring[WATER_SIZE + 16];
    ring[0] = row[WATER_SIZE - 1];
    std::memcpy(ring + 1, row, WATER_SIZE);
    ring[WATER_SIZE + 1] = row[0];
    const v128_t weights = wasm_i32x4_splat(int32_t(uint32_t(1) << 16 | uint32_t(width)));
    v128_t low = wasm_i32x4_splat(INT32_MAX);
    v128_t high = wasm_i32x4_splat(INT32_MIN);
    for (int32_t i = 0; i < WATER_SIZE; i += 8) {
        const v128_t dv = wasm_i16x8_sub(wasm_u16x8_load8x8(above + i), wasm_u16x8_load8x8(below + i));
        const v128_t dh = wasm_i16x8_sub(wasm_u16x8_load8x8(ring + i), wasm_u16x8_load8x8(ring + i + 2));
        const v128_t first =
            wasm_i32x4_shl(wasm_i32x4_dot_i16x8(wasm_i16x8_shuffle(dv, dh, 0, 8, 1, 9, 2, 10, 3, 11), weights), 2);
        const v128_t second =
            wasm_i32x4_shl(wasm_i32x4_dot_i16x8(wasm_i16x8_shuffle(dv, dh, 4, 12, 5, 13, 6, 14, 7, 15), weights), 2);
        for (int32_t copy : {i, i + WATER_SIZE}) {
            wasm_v128_store(table.d + copy, first);
            wasm_v128_store(table.d + copy + 4, second);
        }
        low = wasm_i32x4_min(low, wasm_i32x4_min(first, second));
        high = wasm_i32x4_max(high, wasm_i32x4_max(first, second));
    }
    table.low = INT32_MAX;
    table.high = INT32_MIN;
    alignas(16) int32_t lanes[2][4];
    wasm_v128_store(lanes[0], low);
    wasm_v128_store(lanes[1], high);
    for (int32_t lane = 0; lane < 4; ++lane) {
        table.low = lanes[0][lane] < table.low ? lanes[0][lane] : table.low;
        table.high = lanes[1][lane] > table.high ? lanes[1][lane] : table.high;
    }
}

// Four pixels (from + k)[at[k]] for k = 0 ... 3.
static inline v128_t frame_fetch4(const uint32_t* from, const int32_t* at)
{
    return wasm_u32x4_make((from + 0)[at[0]], (from + 1)[at[1]], (from + 2)[at[2]], (from + 3)[at[3]]);
}

// Inner pixels from ... to - 1 of a row, before wrap_from (frame_refract_wrap): pixel x
// reads source[x + d(x)], 16 at a time, and goes to the screen with the page blended in.
// The table holds two periods, so the 16 entries from any x mod 256 are consecutive.
static void frame_refract_inside(uint32_t* out, const uint32_t* source, const RefractTable& table,
                                 const uint8_t* page, int32_t from, int32_t to)
{
    int32_t x = from;
    for (; x + 16 <= to; x += 16) {
        const int32_t* d = table.d + (x & WATER_MASK);
        FramePixels16 pixels;
        for (int32_t q = 0; q < 4; ++q)
            pixels.quads[q] = frame_fetch4(source + x + 4 * q, d + 4 * q);
        frame_store16(out + x, pixels, page ? page + x : nullptr);
    }
    for (; x < to; ++x) {
        const uint32_t pixel = source[x + table.d[x & WATER_MASK]];
        out[x] = page ? frame_blend(pixel, page[x]) : pixel;
    }
}

// Inner pixels from ... to - 1 of a row from wrap_from on (frame_refract_wrap): the
// indices row_start + x + d(x) are computed 4 at a time, W x H taken off where they pass
// the end, and read like the rows inside.
static void frame_refract_wrapped(uint32_t* out, const uint32_t* background, const RefractTable& table,
                                  const uint8_t* page, int32_t row_start, int32_t pixels, int32_t from, int32_t to)
{
    const v128_t last = wasm_i32x4_splat(pixels - 1);
    const v128_t screen = wasm_i32x4_splat(pixels);
    const v128_t lanes = wasm_i32x4_make(0, 1, 2, 3);
    // at[k] = index(x + k) - k: frame_fetch4 adds k back.
    alignas(16) int32_t at[16];
    int32_t x = from;
    for (; x + 16 <= to; x += 16) {
        const int32_t* d = table.d + (x & WATER_MASK);
        for (int32_t q = 0; q < 16; q += 4) {
            const v128_t base = wasm_i32x4_add(wasm_v128_load(d + q), wasm_i32x4_splat(row_start + x + q));
            const v128_t past = wasm_i32x4_gt(wasm_i32x4_add(base, lanes), last);
            wasm_v128_store(at + q, wasm_i32x4_sub(base, wasm_v128_and(past, screen)));
        }
        FramePixels16 fetched;
        for (int32_t q = 0; q < 4; ++q)
            fetched.quads[q] = frame_fetch4(background, at + 4 * q);
        frame_store16(out + x, fetched, page ? page + x : nullptr);
    }
    for (; x < to; ++x) {
        const uint32_t pixel = background[frame_wrapped_index(table, row_start, pixels, x)];
        out[x] = page ? frame_blend(pixel, page[x]) : pixel;
    }
}

void frame_water_wasm(const FrameView& view, WaterPhases phases, int32_t page_row, FrameBand band)
{
    if (!view.height_map || !view.background) {
        frame_water_fused(view, phases, page_row, band);
        return;
    }
    const int32_t width = view.width;
    const int32_t pixels = width * view.height;
    const FrameBand rows_drawn = frame_water_band(view, band);
    HeightRows rows;
    RefractTable table;
    for (int32_t y = rows_drawn.first; y < rows_drawn.end; ++y) {
        frame_height_rows_next(view, phases, rows_drawn.first, y, rows);
        uint32_t* out = view.screen + int64_t(y) * width;
        frame_refract_table_simd(rows.above, rows.row, rows.below, width, table);
        const uint8_t* page = frame_page_row(view, page_row, y);
        frame_refract_wrap(table, width, pixels, y);
        const int32_t split = table.wrap_from < width - 1 ? table.wrap_from : width - 1;
        frame_refract_inside(out, view.background + int64_t(y) * width, table, page, 1, split);
        frame_refract_wrapped(out, view.background, table, page, y * width, pixels, split > 1 ? split : 1, width - 1);
        frame_refract_ends(view, rows, page, y);
    }
}

void frame_wrap_wasm(const FrameView& view, int32_t first_row, int32_t page_row, FrameBand band)
{
    if (!view.background) {
        frame_wrap_fused(view, first_row, page_row, band);
        return;
    }
    int32_t r = frame_wrap_band_row(view, first_row, band);
    for (int32_t y = band.first; y < band.end; ++y) {
        frame_copy_blend_row(view.screen + int64_t(y) * view.width,
                             view.background + int64_t(r) * view.background_width, frame_page_row(view, page_row, y),
                             view.width);
        if (++r == view.background_height)
            r = 0;
    }
}

void frame_overlay_wasm(const FrameView& view, int32_t page_row, FrameBand band)
{
    for (int32_t y = band.first; y < band.end; ++y)
        if (const uint8_t* page = frame_page_row(view, page_row, y))
            frame_blend_run(view.screen + int64_t(y) * view.width, page, view.width);
}

#endif
