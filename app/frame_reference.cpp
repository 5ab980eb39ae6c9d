// The frame steps one loop each, in the order and with the arithmetic they are defined
// with: the background layer, then motion step 5's overlay, each over the whole screen
// whatever band they are given. The fused and vector paths must give exactly these bytes.
#include "app/frame_internal.h"

void frame_water_reference(const FrameView& view, WaterPhases phases, int32_t page_row, FrameBand band)
{
    const int32_t width = view.width;
    const int32_t height = view.height;
    const int32_t pixels = width * height;
    uint8_t* map = view.height_map;
    uint32_t* screen = view.screen;

    if (map) {
        // W2: the first height picture at (ca, ra).
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t row = (uint32_t(phases.ra) + uint32_t(y)) & WATER_MASK;
                const uint32_t column = (uint32_t(phases.ca) + uint32_t(x)) & WATER_MASK;
                map[y * width + x] = view.water1 ? view.water1[row * WATER_SIZE + column] : 0;
            }
        // W3: minus the second at (cb, rb), wrapping in 8 bits.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t row = (uint32_t(phases.rb) + uint32_t(y)) & WATER_MASK;
                const uint32_t column = (uint32_t(phases.cb) + uint32_t(x)) & WATER_MASK;
                const uint8_t second = view.water2 ? view.water2[row * WATER_SIZE + column] : 0;
                map[y * width + x] = uint8_t(map[y * width + x] - second);
            }
    }

    // W4: rows 1 to H - 2 read the background displaced by the height map's slope.
    for (int32_t n = width; n < (height - 1) * width; ++n) {
        int32_t d = 0;
        if (map)
            d = 4 * ((int32_t(map[n - width]) - int32_t(map[n + width])) * width +
                     (int32_t(map[n - 1]) - int32_t(map[n + 1])));
        const int32_t s = frame_wrap_index(n + d, pixels);
        screen[n] = view.background ? view.background[s] : 0;
    }
    frame_overlay_reference(view, page_row, band);
}

void frame_wrap_reference(const FrameView& view, int32_t first_row, int32_t page_row, FrameBand band)
{
    const int32_t width = view.width;
    int32_t r = first_row;
    for (int32_t y = 0; y < view.height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            view.screen[y * width + x] =
                view.background ? view.background[int64_t(r) * view.background_width + x] : 0;
        if (view.background && ++r == view.background_height)
            r = 0;
    }
    frame_overlay_reference(view, page_row, band);
}

// Motion step 5. The start index p walks the page linearly from its row page_row;
// positions outside the page (a page shorter than the screen) count as 128.
void frame_overlay_reference(const FrameView& view, int32_t page_row, FrameBand)
{
    if (!view.page)
        return;
    const int64_t page_bytes = int64_t(view.width) * view.page_height;
    int64_t p = int64_t(page_row) * view.width;
    for (int32_t n = view.width; n < (view.height - 1) * view.width; ++n, ++p) {
        const int32_t v = p >= 0 && p < page_bytes ? view.page[p] : BLEND_NEUTRAL;
        if (v != BLEND_NEUTRAL)
            view.screen[n] = frame_blend(view.screen[n], v);
    }
}
