// The decoder's back half: the MCU walk over the one interleaved scan. Blocks are
// decoded with lookahead Huffman tables, dequantised with the AAN scale folded in,
// transformed into per-component planes one MCU row tall, and the row is then placed
// into the target in its format, upsampling subsampled components by repetition.
//
// Worked example, a 4:2:0 picture of 36 x 28 pixels: component 0 has factors 2 x 2, so
// an MCU is 16 x 16 pixels, three MCUs a row (the third covers columns 32..47, of which
// 32..35 are stored) and two rows (the second covers lines 16..31, 16..27 stored). Each
// MCU holds four Y blocks (top left, top right, bottom left, bottom right), then one Cb
// and one Cr block whose samples each cover 2 x 2 pixels. The Y plane is 48 x 16 bytes,
// the Cb and Cr planes 24 x 8.

#include "core/mem.h"
#include "image/jpeg.h"
#include "image/jpeg_bits.h"
#include "image/jpeg_color.h"
#include "image/jpeg_idct.h"
#include "image/jpeg_kernels.h"
#include "image/jpeg_work.h"

// The inverse of jpeg_zigzag_index one place on: position[k + 1] is the natural position
// of zig-zag index k, so that the index after a coefficient (where the next run starts)
// finds the coefficient's own position. Steps past position 63 (up to 63 +
// JPEG_END_OF_BLOCK_STEP, an end of block from the coefficient table) land on the spare
// entry 64, which is never read.
struct NaturalOrder {
    uint8_t position[64 + JPEG_END_OF_BLOCK_STEP];
};
static constexpr NaturalOrder natural_order = [] {
    NaturalOrder order{};
    for (int n = 0; n < 64; ++n)
        order.position[jpeg_zigzag_index[n] + 1] = static_cast<uint8_t>(n);
    for (int k = 65; k < 64 + JPEG_END_OF_BLOCK_STEP; ++k)
        order.position[k] = 64;
    return order;
}();

struct ScanComponent {
    const JpegHuffmanLookup* dc;
    const JpegHuffmanLookup* ac;
    // jpeg_scale_build's table: times a coefficient and >> 9 it is the dequantised value.
    uint32_t scale[64];
    int32_t blocks_h;  // blocks of the component in one MCU, across and down
    int32_t blocks_v;
    int32_t fx;  // upsampling factors to the picture grid
    int32_t fy;
    uint8_t* plane;  // one MCU row of samples
    int32_t plane_stride;
};

struct ScanState {
    JpegBits bits;
    JpegKernels kernels;  // the picked table, taken once when the scan starts
    ScanComponent components[JPEG_MAX_COMPONENTS];
    // Two blocks, the second for the right one of a pair side by side: natural order, entry
    // 64 of each catching positions past 63.
    int32_t block[2][65];
    uint8_t* spread_cb;  // one picture row of chroma at full width, for factors the kernels do not take
    uint8_t* spread_cr;
};

static inline int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
static inline int32_t scaled(uint32_t scale, int32_t value) { return static_cast<int32_t>(scale * static_cast<uint32_t>(value)) >> 9; }

// Decodes one block of component c into `block` (all zero on entry): coefficients in
// natural order, dequantised later with the transform. Returns 1 when an AC symbol other
// than the end of block was coded, 0 when the block holds its DC term alone. `cursor` is
// the MCU walk's copy of state.bits.cursor, which it keeps in registers from block to
// block: inlined, the bit buffer and read position need not go through memory.
__attribute__((always_inline)) static inline int jpeg_decode_coefficients(ScanState& state, JpegBitCursor& cursor, int c, int32_t* block)
{
    JpegBits& bits = state.bits;
    const ScanComponent& component = state.components[c];

    // F.2.2.1: DC difference, added to the prediction (a restart passed on the way
    // clears it first).
    jpeg_bits_ensure(cursor, bits, JPEG_LOOKAHEAD_BITS);
    int32_t difference;
    const int32_t dc_fast = component.dc->coefficient[cursor.buffer >> (64 - JPEG_LOOKAHEAD_BITS)];
    if (dc_fast != 0) {
        jpeg_bits_skip(cursor, dc_fast & 0xFF);
        difference = dc_fast >> 16;
    } else {
        jpeg_bits_ensure(cursor, bits);
        difference = jpeg_receive_extend(cursor, jpeg_decode_symbol(cursor, bits, *component.dc) & 15);
    }
    if (jpeg_bits_reset_waiting(&bits)) {
        bits.cursor = cursor;
        if (jpeg_bits_take_reset(&bits))
            g_jpeg.dc_pred[0] = g_jpeg.dc_pred[1] = g_jpeg.dc_pred[2] = 0;
    }
    g_jpeg.dc_pred[c] = wrap_add(g_jpeg.dc_pred[c], difference);
    block[0] = g_jpeg.dc_pred[c];
    // F.2.2.2: AC values with zero runs; symbol 0 ends the block, 0xF0 skips sixteen.
    // Runs past position 63 (an end of block from the coefficient table among them) still
    // read their bits and store their zero or value into the spare entry. k is the
    // index after the last coefficient: it is 1 when the block ended before any, through
    // the symbol's own decode, or 1 + JPEG_END_OF_BLOCK_STEP through the coefficient table
    // (no other way reaches either).
    const JpegHuffmanLookup& ac = *component.ac;
    const auto table_step = [&cursor, &ac] { return ac.coefficient[cursor.buffer >> (64 - JPEG_LOOKAHEAD_BITS)]; };
    const auto take = [&cursor, block](int32_t fast, int index) {
        jpeg_bits_skip(cursor, fast & 0xFF);
        index += (fast >> 8) & 0xFF;
        block[natural_order.position[index]] = fast >> 16;
        return index;
    };
    int k = 1;
    // A table step needs the lookahead's bits only, so one refill serves two: the first
    // takes at most JPEG_LOOKAHEAD_BITS of them. A longer code and its extra bits take a
    // refill of their own.
    while (k < 64) {
        jpeg_bits_ensure(cursor, bits, 2 * JPEG_LOOKAHEAD_BITS);
        int32_t fast = table_step();
        if (fast != 0) {
            k = take(fast, k);
            if (k >= 64)
                break;
            fast = table_step();
            if (fast != 0) {
                k = take(fast, k);
                continue;
            }
        }
        jpeg_bits_ensure(cursor, bits);
        const int symbol = jpeg_decode_symbol(cursor, bits, ac);
        if (symbol == 0)
            break;
        k += ((symbol >> 4) & 15) + 1;
        block[natural_order.position[k]] = jpeg_receive_extend(cursor, symbol & 15);
    }
    return k != 1 && k != 1 + JPEG_END_OF_BLOCK_STEP;
}

static void jpeg_transform_block(const ScanState& state, int c, int32_t* block, int coded, uint8_t* out, int32_t stride)
{
    const uint32_t* scale = state.components[c].scale;
    if (!coded) {
        jpeg_dc_store(scaled(scale[0], block[0]), out, stride);
        block[0] = 0;
        return;
    }
    state.kernels.idct_store(block, scale, out, stride);
}

// Two decoded blocks whose rows are `stride` bytes apart, of components lc and rc: through
// the transform as a pair when both hold AC values, else one by one.
static void jpeg_transform_two(const ScanState& state, int lc, int32_t* left, int left_coded, uint8_t* left_out, int rc, int32_t* right,
                               int right_coded, uint8_t* right_out, int32_t stride)
{
    if (left_coded && right_coded) {
        state.kernels.idct_store_pair(left, right, state.components[lc].scale, state.components[rc].scale, left_out, right_out, stride);
        return;
    }
    jpeg_transform_block(state, lc, left, left_coded, left_out, stride);
    jpeg_transform_block(state, rc, right, right_coded, right_out, stride);
}

// Places `rows` lines of the planes from `first` on, `pitch` bytes apart, converting
// to the target's format while the row is in cache. Chroma whose factors across differ
// or exceed 2 is spread to full rows first.
static void jpeg_place_rows(const ScanState& state, JpegFormat format, uint8_t* first, ptrdiff_t pitch, int32_t rows)
{
    const int32_t width = g_jpeg.width;
    const ScanComponent* c = state.components;
    if (g_jpeg.component_count == 1) {
        for (int32_t ly = 0; ly < rows; ++ly)
            jpeg_grey_row(c[0].plane + static_cast<size_t>(ly) * c[0].plane_stride, format, first + ly * pitch, width);
        return;
    }
    const auto convert = jpeg_components_are_rgb(g_jpeg) ? jpeg_rgb_rows[format] : state.kernels.ycc_row[format];
    const bool direct = c[1].fx == c[2].fx && c[1].fx <= 2;
    for (int32_t ly = 0; ly < rows; ++ly) {
        uint8_t* out = first + ly * pitch;
        const uint8_t* y = c[0].plane + static_cast<size_t>(ly) * c[0].plane_stride;
        const uint8_t* cb = c[1].plane + static_cast<size_t>(ly / c[1].fy) * c[1].plane_stride;
        const uint8_t* cr = c[2].plane + static_cast<size_t>(ly / c[2].fy) * c[2].plane_stride;
        if (direct) {
            convert(y, cb, cr, c[1].fx - 1, out, width);
            continue;
        }
        for (int32_t x = 0; x < width; ++x) {
            state.spread_cb[x] = cb[x / c[1].fx];
            state.spread_cr[x] = cr[x / c[2].fx];
        }
        convert(y, state.spread_cb, state.spread_cr, 0, out, width);
    }
}

int32_t jpeg_band_height(const JpegDecoder& frame) { return frame.component_count == 1 ? 8 : 8 * frame.components[0].v; }

int jpeg_decode_scan(const JpegTarget& target)
{
    const int count = g_jpeg.component_count;
    const JpegComponent* frame = g_jpeg.components;
    // A lone component is a non-interleaved scan (T.81 A.2.2): one block an MCU, whatever
    // its sampling factors say.
    const int32_t mcu_blocks_h = count == 1 ? 1 : frame[0].h;
    const int32_t mcu_width = 8 * mcu_blocks_h;
    const int32_t mcu_height = jpeg_band_height(g_jpeg);
    const int32_t mcus_across = (g_jpeg.width + mcu_width - 1) / mcu_width;

    // One work block (jpeg_work.h): the scan state, the eight lookups, the two spread
    // chroma rows, then the planes. Frames are at most 16384 wide and factors at most 15,
    // so this stays far below 2^32.
    size_t plane_bytes[JPEG_MAX_COMPONENTS] = {};
    const size_t spread_bytes = static_cast<size_t>(g_jpeg.width);
    size_t total = sizeof(ScanState) + 8 * sizeof(JpegHuffmanLookup) + 2 * spread_bytes;
    for (int c = 0; c < count; ++c) {
        const int32_t blocks_h = count == 1 ? 1 : frame[c].h;
        const int32_t blocks_v = count == 1 ? 1 : frame[c].v;
        plane_bytes[c] = static_cast<size_t>(mcus_across) * blocks_h * 8 * blocks_v * 8;
        total += plane_bytes[c];
    }
    uint8_t* work = jpeg_work_scan(static_cast<uint32_t>(total));
    if (!work) {
        g_jpeg.error = JPEG_ERROR_MEMORY;
        return 0;
    }
    auto* state = reinterpret_cast<ScanState*>(work);
    auto* lookups = reinterpret_cast<JpegHuffmanLookup*>(work + sizeof(ScanState));
    mem_fill(state, sizeof(ScanState), 0);
    state->kernels = jpeg_kernels();
    bool built[8] = {};
    state->spread_cb = work + sizeof(ScanState) + 8 * sizeof(JpegHuffmanLookup);
    state->spread_cr = state->spread_cb + spread_bytes;
    uint8_t* plane = state->spread_cr + spread_bytes;
    for (int c = 0; c < count; ++c) {
        ScanComponent& sc = state->components[c];
        const JpegComponent& component = frame[c];
        const int dc = component.dc_table;
        const int ac = JPEG_MAX_TABLES + component.ac_table;
        if (!built[dc])
            jpeg_lookup_build(g_jpeg.dc_tables[component.dc_table], &lookups[dc]);
        if (!built[ac])
            jpeg_lookup_build(g_jpeg.ac_tables[component.ac_table], &lookups[ac]);
        built[dc] = built[ac] = true;
        sc.dc = &lookups[dc];
        sc.ac = &lookups[ac];
        jpeg_scale_build(g_jpeg.quant_tables[component.quant_table], sc.scale);
        sc.blocks_h = count == 1 ? 1 : component.h;
        sc.blocks_v = count == 1 ? 1 : component.v;
        sc.fx = c == 0 ? 1 : frame[0].h / component.h;
        sc.fy = c == 0 ? 1 : frame[0].v / component.v;
        sc.plane = plane;
        sc.plane_stride = mcus_across * sc.blocks_h * 8;
        plane += plane_bytes[c];
    }

    g_jpeg.dc_pred[0] = g_jpeg.dc_pred[1] = g_jpeg.dc_pred[2] = 0;
    // Chroma of one block an MCU each (4:2:0, 4:2:2, 4:4:4): the Cb and Cr blocks, whose
    // planes have one stride, go through the transform together.
    const ScanComponent* sc = state->components;
    const bool chroma_pairs = count == 3 && sc[1].blocks_h == 1 && sc[1].blocks_v == 1 && sc[2].blocks_h == 1 && sc[2].blocks_v == 1;
    jpeg_bits_start(&state->bits);
    JpegBitCursor cursor = state->bits.cursor;
    int32_t until_restart = 0;
    int placed = 1;
    for (int32_t top = 0; top < g_jpeg.height; top += mcu_height) {
        for (int32_t mcu = 0; mcu < mcus_across; ++mcu) {
            // Each restart interval starts on a byte boundary with cleared predictions;
            // the RSTn marker itself is dropped by the byte fetch.
            if (g_jpeg.restart_interval != 0) {
                if (until_restart == 0) {
                    state->bits.cursor = cursor;
                    jpeg_bits_align(&state->bits);
                    cursor = state->bits.cursor;
                    g_jpeg.dc_pred[0] = g_jpeg.dc_pred[1] = g_jpeg.dc_pred[2] = 0;
                    until_restart = g_jpeg.restart_interval;
                }
                --until_restart;
            }
            int32_t* left = state->block[0];
            int32_t* right = state->block[1];
            for (int c = 0; c < count; ++c) {
                if (chroma_pairs && c == 1) {
                    const int cb_coded = jpeg_decode_coefficients(*state, cursor, 1, left);
                    const int cr_coded = jpeg_decode_coefficients(*state, cursor, 2, right);
                    jpeg_transform_two(*state, 1, left, cb_coded, sc[1].plane + mcu * 8, 2, right, cr_coded, sc[2].plane + mcu * 8,
                                       sc[1].plane_stride);
                    break;
                }
                const int32_t stride = sc[c].plane_stride;
                for (int32_t by = 0; by < sc[c].blocks_v; ++by) {
                    uint8_t* row = sc[c].plane + static_cast<size_t>(8 * by) * stride;
                    // Blocks side by side go through the transform in pairs.
                    for (int32_t bx = 0; bx < sc[c].blocks_h; bx += 2) {
                        uint8_t* out = row + (mcu * sc[c].blocks_h + bx) * 8;
                        const int coded = jpeg_decode_coefficients(*state, cursor, c, left);
                        if (bx + 1 == sc[c].blocks_h) {
                            jpeg_transform_block(*state, c, left, coded, out, stride);
                            break;
                        }
                        const int right_coded = jpeg_decode_coefficients(*state, cursor, c, right);
                        jpeg_transform_two(*state, c, left, coded, out, c, right, right_coded, out + 8, stride);
                    }
                }
            }
        }
        const int32_t rows = g_jpeg.height - top < mcu_height ? g_jpeg.height - top : mcu_height;
        uint8_t* first = target.band ? target.pixels : target.pixels + top * target.pitch;
        jpeg_place_rows(*state, target.format, first, target.pitch, rows);
        if (target.band && !target.band(target.context, top, rows)) {
            placed = 0;
            break;
        }
        if (g_jpeg_stop && g_jpeg_stop()) {
            g_jpeg.error = JPEG_ERROR_STOPPED;
            placed = 0;
            break;
        }
    }
    // Synced through the state's copy: taking the local's address anywhere would keep
    // the cursor in memory through the whole block decoder.
    state->bits.cursor = cursor;
    jpeg_bits_sync(state->bits.cursor);
    return placed;
}
