// The fused frame with AVX2: the refraction's periodic displacement table of each row
// is computed 16 entries at once (one multiply-add gives dv × W + dh for each), and the
// page blend works on 8 pixels at once with saturating byte arithmetic, skipping groups
// of 16 neutral page values; steep rows read the background's column-class layout where
// the page switch made it (below 16 MB only those whose reads are scattered). The kernel
// table takes it on processors with AVX2; others take the portable fused path.
#include "app/frame_internal.h"

#if OMBREL_X86_VECTOR
#include "app/frame_columns.h"

#include <immintrin.h>

#include <cstring>
#include <initializer_list>

#define FRAME_AVX2 __attribute__((target("avx2")))
// The helpers that only request lines are always inlined: kept apart, the compiler judges
// a function that does nothing but prefetch to be free of effects and drops its calls.
#define FRAME_PREFETCHER __attribute__((target("avx2"), always_inline)) static inline

// Eight pixels under eight page values (the low 8 bytes of v): each of the four bytes
// of a pixel gets v - 128 added with saturation (as two saturating steps, the positive
// and the negative part), then the top byte is cleared where v is not 128. Where v is
// 128 both parts are 0 and the pixel keeps all its bytes.
FRAME_AVX2 static inline __m256i frame_blend8(__m256i pixels, __m128i v)
{
    const __m256i neutral = _mm256_set1_epi8(char(BLEND_NEUTRAL));
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0, 0, 0, 4, 4,
                                            4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
    const __m256i value = _mm256_cvtepu8_epi32(v);
    const __m256i bytes = _mm256_shuffle_epi8(value, spread);
    const __m256i raised = _mm256_adds_epu8(pixels, _mm256_subs_epu8(bytes, neutral));
    const __m256i blended = _mm256_subs_epu8(raised, _mm256_subs_epu8(neutral, bytes));
    const __m256i kept = _mm256_cmpeq_epi32(value, _mm256_set1_epi32(BLEND_NEUTRAL));
    const __m256i clear = _mm256_andnot_si256(kept, _mm256_set1_epi32(int32_t(0xFF000000u)));
    return _mm256_andnot_si256(clear, blended);
}

FRAME_AVX2 static inline bool frame_all_neutral(__m128i v)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(char(BLEND_NEUTRAL)))) == 0xFFFF;
}

// Blends 16 pixels at out with 16 page values, skipping the work when all are 128.
FRAME_AVX2 static inline void frame_blend16(uint32_t* out, __m256i low, __m256i high, const uint8_t* page)
{
    if (page) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(page));
        if (!frame_all_neutral(v)) {
            low = frame_blend8(low, v);
            high = frame_blend8(high, _mm_srli_si128(v, 8));
        }
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), high);
}

FRAME_AVX2 static inline __m256i frame_load16(const uint8_t* at)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

// Blends a run of pixels in place with their page values; groups of 16 values that are
// all 128 are neither read nor written.
FRAME_AVX2 static void frame_blend_run(uint32_t* row, const uint8_t* page, int32_t count)
{
    int32_t x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(page + x));
        if (frame_all_neutral(v))
            continue;
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), frame_blend8(low, v));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x + 8), frame_blend8(high, _mm_srli_si128(v, 8)));
    }
    for (; x < count; ++x)
        if (page[x] != BLEND_NEUTRAL)
            row[x] = frame_blend(row[x], page[x]);
}

// The periodic displacements of a row, 16 at a time: madd_epi16 of the pairs (dv, dh)
// with (W, 1) gives dv × W + dh for each of them.
FRAME_AVX2 static void frame_refract_table_vector(const uint8_t* above, const uint8_t* row, const uint8_t* below,
                                                  int32_t width, RefractTable& table)
{
    // The middle row with one byte of wrap on each side: ring[i] is row[i - 1].
    alignas(32) uint8_t ring[WATER_SIZE + 32];
    ring[0] = row[WATER_SIZE - 1];
    std::memcpy(ring + 1, row, WATER_SIZE);
    ring[WATER_SIZE + 1] = row[0];
    const __m256i weights = _mm256_set1_epi32(int32_t(uint32_t(1) << 16 | uint32_t(width)));
    __m256i low = _mm256_set1_epi32(INT32_MAX);
    __m256i high = _mm256_set1_epi32(INT32_MIN);
    for (int32_t i = 0; i < WATER_SIZE; i += 16) {
        // Quarters reordered (0, 2, 1, 3) so that the in-lane unpacks give entries 0-7
        // and 8-15 in order.
        const __m256i dv =
            _mm256_permute4x64_epi64(_mm256_sub_epi16(frame_load16(above + i), frame_load16(below + i)), 0xD8);
        const __m256i dh =
            _mm256_permute4x64_epi64(_mm256_sub_epi16(frame_load16(ring + i), frame_load16(ring + i + 2)), 0xD8);
        const __m256i first = _mm256_slli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(dv, dh), weights), 2);
        const __m256i second = _mm256_slli_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(dv, dh), weights), 2);
        for (int32_t copy : {i, i + WATER_SIZE}) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(table.d + copy), first);
            _mm256_store_si256(reinterpret_cast<__m256i*>(table.d + copy + 8), second);
        }
        low = _mm256_min_epi32(low, _mm256_min_epi32(first, second));
        high = _mm256_max_epi32(high, _mm256_max_epi32(first, second));
    }
    alignas(32) int32_t lanes[2][8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[0]), low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[1]), high);
    table.low = INT32_MAX;
    table.high = INT32_MIN;
    for (int32_t lane = 0; lane < 8; ++lane) {
        table.low = lanes[0][lane] < table.low ? lanes[0][lane] : table.low;
        table.high = lanes[1][lane] > table.high ? lanes[1][lane] : table.high;
    }
}

FRAME_AVX2 static void frame_copy_blend_row(uint32_t* out, const uint32_t* source, const uint8_t* page,
                                            int32_t width)
{
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x + 8));
        frame_blend16(out + x, low, high, page ? page + x : nullptr);
    }
    for (; x < width; ++x)
        out[x] = page ? frame_blend(source[x], page[x]) : source[x];
}

// Eight pixels source[x + d(x)] for x = at ... at + 7, d read from the doubled table.
// Each address is (from + k)[d[k]]: the constant k goes into the load's displacement and
// d[k] is loaded sign-extended, with no index arithmetic in between.
FRAME_AVX2 static inline __m256i frame_fetch8(const uint32_t* from, const int32_t* d)
{
    return _mm256_setr_epi32(int32_t((from + 0)[d[0]]), int32_t((from + 1)[d[1]]), int32_t((from + 2)[d[2]]),
                             int32_t((from + 3)[d[3]]), int32_t((from + 4)[d[4]]), int32_t((from + 5)[d[5]]),
                             int32_t((from + 6)[d[6]]), int32_t((from + 7)[d[7]]));
}

// Steep water sends nearly every pixel's read to a line of its own far up or down, where
// the processor's prefetcher cannot follow and the loads alone keep too few misses in
// flight. So rows whose reads span more than FRAME_STEEP_ROWS rows request the exact
// lines FRAME_PREFETCH_AHEAD pixels ahead of the ones they draw; gentler rows leave it to
// the row prefetch below (FRAME_STEEP_ROWS, app/frame_columns.h).
constexpr int32_t FRAME_PREFETCH_AHEAD = 256;

// Requests the lines that pixels x ... x + 7 of the row starting at row_start read.
FRAME_PREFETCHER void frame_prefetch8(const uint32_t* background, const RefractTable& table, int32_t row_start,
                                      int32_t pixels, int32_t x)
{
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table.d + (x & WATER_MASK)));
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i index = _mm256_add_epi32(_mm256_add_epi32(d, _mm256_set1_epi32(row_start + x)), lanes);
    const __m256i past = _mm256_cmpgt_epi32(index, _mm256_set1_epi32(pixels - 1));
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                       _mm256_sub_epi32(index, _mm256_and_si256(past, _mm256_set1_epi32(pixels))));
    for (int32_t k = 0; k < 8; ++k)
        _mm_prefetch(reinterpret_cast<const char*>(background + at[k]), _MM_HINT_T0);
}

// The reads of one water row: where they start, and up to which pixel they are
// requested ahead (0: none are).
struct RowReads {
    const uint32_t* background;
    int32_t row_start;
    int32_t pixels;
    int32_t prefetch_end;
};

// Requests the reads of pixels x + FRAME_PREFETCH_AHEAD ... + 15 when the row asks for it.
FRAME_PREFETCHER void frame_prefetch_ahead(const RowReads& reads, const RefractTable& table, int32_t x)
{
    const int32_t ahead = x + FRAME_PREFETCH_AHEAD;
    if (ahead + 16 <= reads.prefetch_end) {
        frame_prefetch8(reads.background, table, reads.row_start, reads.pixels, ahead);
        frame_prefetch8(reads.background, table, reads.row_start, reads.pixels, ahead + 8);
    }
}

// Inner pixels from ... to - 1 of a row, before wrap_from (frame_refract_wrap): pixel x
// reads source[x + d(x)], 16 at a time straight into vector registers, and goes to the
// screen with the page blended in. The table holds two periods, so the 16 entries from
// any x mod 256 are consecutive. Plain loads: the gather instruction was slower on the
// processors measured.
FRAME_AVX2 static void frame_refract_inside(uint32_t* out, const RowReads& reads, const RefractTable& table,
                                            const uint8_t* page, int32_t from, int32_t to)
{
    const uint32_t* source = reads.background + reads.row_start;
    int32_t x = from;
    for (; x + 16 <= to; x += 16) {
        frame_prefetch_ahead(reads, table, x);
        const int32_t* d = table.d + (x & WATER_MASK);
        const __m256i low = frame_fetch8(source + x, d);
        const __m256i high = frame_fetch8(source + x + 8, d + 8);
        frame_blend16(out + x, low, high, page ? page + x : nullptr);
    }
    for (; x < to; ++x) {
        const uint32_t pixel = source[x + table.d[x & WATER_MASK]];
        out[x] = page ? frame_blend(pixel, page[x]) : pixel;
    }
}

// Inner pixels from ... to - 1 of a row from wrap_from on (frame_refract_wrap): the
// indices row_start + x + d(x) are computed 8 at a time, W x H taken off where they pass
// the end, and read with plain loads like the rows inside.
FRAME_AVX2 static void frame_refract_wrapped(uint32_t* out, const RowReads& reads, const RefractTable& table,
                                             const uint8_t* page, int32_t from, int32_t to)
{
    const uint32_t* background = reads.background;
    const int32_t row_start = reads.row_start;
    const int32_t pixels = reads.pixels;
    const __m256i last = _mm256_set1_epi32(pixels - 1);
    const __m256i screen = _mm256_set1_epi32(pixels);
    // at[k] = index(x + k) - k: frame_fetch8 adds k back as the load's displacement.
    alignas(32) int32_t at[16];
    int32_t x = from;
    for (; x + 16 <= to; x += 16) {
        frame_prefetch_ahead(reads, table, x);
        const int32_t* d = table.d + (x & WATER_MASK);
        for (int32_t half : {0, 8}) {
            const __m256i base = _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + half)),
                                                  _mm256_set1_epi32(row_start + x));
            const __m256i lanes =
                _mm256_setr_epi32(half, half + 1, half + 2, half + 3, half + 4, half + 5, half + 6, half + 7);
            const __m256i past = _mm256_cmpgt_epi32(_mm256_add_epi32(base, lanes), last);
            _mm256_store_si256(reinterpret_cast<__m256i*>(at + half),
                               _mm256_sub_epi32(base, _mm256_and_si256(past, screen)));
        }
        const __m256i low = frame_fetch8(background, at);
        const __m256i high = frame_fetch8(background + 8, at + 8);
        frame_blend16(out + x, low, high, page ? page + x : nullptr);
    }
    for (; x < to; ++x) {
        const uint32_t pixel = background[frame_wrapped_index(table, row_start, pixels, x)];
        out[x] = page ? frame_blend(pixel, page[x]) : pixel;
    }
}

// Background rows a water row's reads reach first: row y reads down to row y + high / W
// and the rows after it a little further. These reads are scattered over many rows, which
// the processor's own prefetcher does not follow, so the background rows from `from` to
// `to` - 1 are requested a few rows before they are needed, each row once per frame. A
// steep row requests its own lines; rows further than FRAME_STEEP_ROWS below it are left
// to that, instead of a burst of most of the background at each band's start.
// Gives the first row not yet requested.
constexpr int32_t FRAME_PREFETCH_ROWS = 4;

FRAME_PREFETCHER int32_t frame_prefetch_rows(const uint32_t* background, int32_t width, int32_t from, int32_t to)
{
    for (int32_t r = from; r < to; ++r) {
        const char* line = reinterpret_cast<const char*>(background + int64_t(r) * width);
        for (int64_t b = 0; b < int64_t(width) * 4; b += 64)
            _mm_prefetch(line + b, _MM_HINT_T0);
    }
    return from > to ? from : to;
}

// Steep water rows read from the column-class layout of the background where the view has
// it (app/frame_columns.h): gentle rows read a few background rows in order, which the
// row prefetch serves, but a steep row's direct reads are a cache line a pixel. Entry i of
// a row's table serves the pixels x = i + 256 × j, lane j of the entry. Their
// reads are consecutive words of one layout row until the column passes W and goes on in
// the next background row (in another class): at most two runs a lane group, instead of a
// cache line a pixel. A row is drawn in three steps: where each entry's runs start, then
// eight lanes of every entry at a time into a block of entries x lanes that 8 x 8
// transposes turn into groups of 8 screen pixels, then the page over the finished row.
struct ColumnRuns {
    alignas(32) int32_t first[WATER_SIZE];   // word of lane 0 in the first run
    alignas(32) int32_t second[WATER_SIZE];  // word lane 0 would have in the second run
    alignas(32) int32_t split[WATER_SIZE];   // lanes below it read the first run
};

// The quotients s / W of eight indices 0 <= s < 2^31 from their double products with
// 1 / W: within far less than 1 of the true quotient, so truncated they are exact or one
// off at a multiple of W, which the caller corrects.
FRAME_AVX2 static inline __m256i frame_row_of(__m256i s, __m256d inverse)
{
    const __m128i low = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(s)), inverse));
    const __m128i high =
        _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(s, 1)), inverse));
    return _mm256_set_m128i(high, low);
}

// Layout words of background rows and columns (frame_columns_place).
FRAME_AVX2 static inline __m256i frame_column_word(__m256i row, __m256i column, __m256i stride, __m256i places)
{
    const __m256i place = _mm256_mullo_epi32(_mm256_and_si256(column, _mm256_set1_epi32(WATER_MASK)), places);
    return _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(row, stride), place), _mm256_srai_epi32(column, 8));
}

// Rows 0 ... H, with row H taken as row 0.
FRAME_AVX2 static inline __m256i frame_row_wrap(__m256i row, __m256i height, __m256i last_row)
{
    return _mm256_sub_epi32(row, _mm256_and_si256(height, _mm256_cmpgt_epi32(row, last_row)));
}

// The runs of every entry of row y: lane j of entry i reads the pixel at index
// y × W + x + d[i], x = i + 256 × j, brought into the screen as frame_wrapped_index does.
// Lane 0 of entry 0 is pixel 0, which frame_refract_ends draws: its runs start at pixel 256
// (lane 1), so that every index the runs take is one of an inner pixel. An entry without
// inner pixels (W < 256) reads word 0 and draws nothing.
FRAME_AVX2 static void frame_column_runs(const RefractTable& table, FrameColumns layout, int32_t width,
                                         int32_t height, int32_t y, ColumnRuns& runs)
{
    const __m256d inverse = _mm256_set1_pd(1.0 / double(width));
    const __m256i w = _mm256_set1_epi32(width);
    const __m256i h = _mm256_set1_epi32(height);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i stride = _mm256_set1_epi32(layout.stride);
    const __m256i places = _mm256_set1_epi32(layout.places);
    const __m256i classes = _mm256_set1_epi32(WATER_MASK);
    const __m256i last_row = _mm256_set1_epi32(height - 1);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int32_t i = 0; i < WATER_SIZE; i += 8) {
        const __m256i entry = _mm256_add_epi32(_mm256_set1_epi32(i), lanes);
        const __m256i lead = _mm256_srli_epi32(_mm256_cmpeq_epi32(entry, zero), 31);
        const __m256i x = _mm256_add_epi32(entry, _mm256_slli_epi32(lead, 8));
        const __m256i count = _mm256_max_epi32(
            _mm256_add_epi32(_mm256_srai_epi32(_mm256_sub_epi32(_mm256_set1_epi32(width - 2), x), 8), one), zero);
        const __m256i s = _mm256_add_epi32(_mm256_add_epi32(_mm256_set1_epi32(y * width), x),
                                           _mm256_load_si256(reinterpret_cast<const __m256i*>(table.d + i)));
        __m256i row = frame_row_of(s, inverse);
        __m256i column = _mm256_sub_epi32(s, _mm256_mullo_epi32(row, w));
        const __m256i under = _mm256_cmpgt_epi32(zero, column);
        row = _mm256_add_epi32(row, under);
        column = _mm256_add_epi32(column, _mm256_and_si256(under, w));
        const __m256i over = _mm256_cmpgt_epi32(column, _mm256_sub_epi32(w, one));
        row = frame_row_wrap(_mm256_sub_epi32(row, over), h, last_row);
        column = _mm256_sub_epi32(column, _mm256_and_si256(over, w));
        // Pixels of the first run: those whose column stays below W.
        const __m256i run = _mm256_min_epi32(
            count, _mm256_srai_epi32(_mm256_add_epi32(_mm256_sub_epi32(w, column), classes), 8));
        const __m256i first = _mm256_sub_epi32(frame_column_word(row, column, stride, places), lead);
        const __m256i split = _mm256_add_epi32(lead, run);
        const __m256i carried = _mm256_sub_epi32(_mm256_add_epi32(column, _mm256_slli_epi32(run, 8)), w);
        const __m256i next_row = frame_row_wrap(_mm256_add_epi32(row, one), h, last_row);
        const __m256i second = _mm256_sub_epi32(frame_column_word(next_row, carried, stride, places), split);
        const __m256i empty = _mm256_cmpeq_epi32(count, zero);
        const __m256i one_run = _mm256_cmpeq_epi32(count, run);
        _mm256_store_si256(reinterpret_cast<__m256i*>(runs.first + i), _mm256_andnot_si256(empty, first));
        _mm256_store_si256(reinterpret_cast<__m256i*>(runs.second + i),
                           _mm256_andnot_si256(empty, _mm256_blendv_epi8(second, first, one_run)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(runs.split + i), split);
    }
}

// frame_refract_ends with the reads from the column-class layout.
FRAME_AVX2 static void frame_refract_column_ends(const FrameView& view, FrameColumns layout, const HeightRows& rows,
                                                 const uint8_t* page, int32_t y)
{
    const int32_t width = view.width;
    uint32_t* out = view.screen + int64_t(y) * width;
    for (int32_t x : {int32_t(0), width - 1}) {
        const int32_t s = frame_refract_index(rows.above, rows.row, rows.below, width, width * view.height, y, x);
        const uint32_t pixel = view.columns[frame_columns_place(layout, s / width, s % width)];
        out[x] = page ? frame_blend(pixel, page[x]) : pixel;
    }
}

// The 8 x 8 transpose of 32-bit words: row k of `block` becomes lane k of out[0 ... 7].
FRAME_AVX2 static inline void frame_transpose8(const __m256i* block, __m256i* out)
{
    __m256i pairs[8], quads[8];
    for (int32_t k = 0; k < 8; k += 2) {
        pairs[k] = _mm256_unpacklo_epi32(block[k], block[k + 1]);
        pairs[k + 1] = _mm256_unpackhi_epi32(block[k], block[k + 1]);
    }
    for (int32_t k = 0; k < 8; k += 4)
        for (int32_t half = 0; half < 2; ++half) {
            quads[k + half] = _mm256_unpacklo_epi64(pairs[k + half], pairs[k + half + 2]);
            quads[k + half + 2] = _mm256_unpackhi_epi64(pairs[k + half], pairs[k + half + 2]);
        }
    // quads[0 ... 3] hold lanes 0, 2, 1, 3 (and 4, 6, 5, 7 in their high halves) of rows
    // 0-3, quads[4 ... 7] the same of rows 4-7.
    const int32_t order[4] = {0, 2, 1, 3};
    for (int32_t k = 0; k < 4; ++k) {
        out[order[k]] = _mm256_permute2x128_si256(quads[k], quads[k + 4], 0x20);
        out[order[k] + 4] = _mm256_permute2x128_si256(quads[k], quads[k + 4], 0x31);
    }
}

// A steep row requests the runs of the entry FRAME_COLUMNS_AHEAD places ahead of the one
// it reads, both ends of each run. Measured with full-range noise at 3840 x 2160, one
// thread, against 16 ahead in the same runs: 32 ahead 0.85x the time, 64 0.76x, 128 0.79x,
// all 256 at the row's start 0.83x.
constexpr int32_t FRAME_COLUMNS_AHEAD = 64;

FRAME_PREFETCHER void frame_prefetch_runs(const uint32_t* columns, const ColumnRuns& runs, FrameColumns layout,
                                          int32_t i)
{
    for (const int32_t* word : {runs.first + i, runs.second + i}) {
        _mm_prefetch(reinterpret_cast<const char*>(columns + *word), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(columns + *word + layout.places - 1), _MM_HINT_T0);
    }
}

// Eight pixels of a row to the screen at out[x], with the page blended in where page is
// not null and its eight values are not all 128.
FRAME_AVX2 static inline void frame_store8(uint32_t* out, __m256i pixels, const uint8_t* page, int32_t x)
{
    if (page) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(page + x));
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(char(BLEND_NEUTRAL)))) & 0xFF) != 0xFF)
            pixels = frame_blend8(pixels, v);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), pixels);
}

// The inner pixels 1 ... W - 2 of row y with the page blended in (and pixel 0 and W - 1
// with values that frame_refract_ends then replaces).
FRAME_AVX2 static void frame_refract_columns(uint32_t* out, const uint32_t* columns, const ColumnRuns& runs,
                                             FrameColumns layout, const uint8_t* page, int32_t width)
{
    alignas(32) __m256i block[WATER_SIZE];
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int32_t i = 0; i < FRAME_COLUMNS_AHEAD; ++i)
        frame_prefetch_runs(columns, runs, layout, i);
    for (int32_t lane = 0; lane < layout.places; lane += 8) {
        const __m256i lane_index = _mm256_add_epi32(lanes, _mm256_set1_epi32(lane));
        for (int32_t i = 0; i < WATER_SIZE; ++i) {
            if (lane == 0 && i + FRAME_COLUMNS_AHEAD < WATER_SIZE)
                frame_prefetch_runs(columns, runs, layout, i + FRAME_COLUMNS_AHEAD);
            const __m256i first =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + runs.first[i] + lane));
            const __m256i second =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + runs.second[i] + lane));
            const __m256i in_first = _mm256_cmpgt_epi32(_mm256_set1_epi32(runs.split[i]), lane_index);
            block[i] = _mm256_blendv_epi8(second, first, in_first);
        }
        for (int32_t i = 0; i < WATER_SIZE; i += 8) {
            __m256i pixels[8];
            frame_transpose8(block + i, pixels);
            for (int32_t j = 0; j < 8; ++j) {
                const int32_t x = i + WATER_SIZE * (lane + j);
                if (x + 8 <= width) {
                    frame_store8(out, pixels[j], page, x);
                } else {
                    alignas(32) uint32_t tail[8];
                    _mm256_store_si256(reinterpret_cast<__m256i*>(tail), pixels[j]);
                    for (int32_t k = 0; x + k < width - 1; ++k)
                        out[x + k] = page ? frame_blend(tail[k], page[x + k]) : tail[k];
                    break;
                }
            }
        }
    }
}

// The entries of a row's table that read more than FRAME_STEEP_ROWS rows away.
FRAME_AVX2 static int32_t frame_far_entries(const RefractTable& table, int32_t width)
{
    const __m256i limit = _mm256_set1_epi32(FRAME_STEEP_ROWS * width);
    __m256i count = _mm256_setzero_si256();
    for (int32_t i = 0; i < WATER_SIZE; i += 8) {
        const __m256i d = _mm256_abs_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(table.d + i)));
        count = _mm256_sub_epi32(count, _mm256_cmpgt_epi32(d, limit));
    }
    alignas(32) int32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), count);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3] + lanes[4] + lanes[5] + lanes[6] + lanes[7];
}

FRAME_AVX2 void frame_water_vector(const FrameView& view, WaterPhases phases, int32_t page_row, FrameBand band)
{
    if (!view.height_map || !view.background) {
        frame_water_fused(view, phases, page_row, band);
        return;
    }
    const int32_t width = view.width;
    const int32_t height = view.height;
    const int32_t pixels = width * height;
    const FrameBand rows_drawn = frame_water_band(view, band);
    HeightRows rows;
    RefractTable table;
    const FrameColumns layout = frame_columns_geometry(width);
    ColumnRuns runs;
    int32_t fetched = rows_drawn.first;
    for (int32_t y = rows_drawn.first; y < rows_drawn.end; ++y) {
        frame_height_rows_next(view, phases, rows_drawn.first, y, rows);
        uint32_t* out = view.screen + int64_t(y) * width;
        frame_refract_table_vector(rows.above, rows.row, rows.below, width, table);
        const bool steep = int64_t(table.high) - table.low > int64_t(FRAME_STEEP_ROWS) * width;
        const uint8_t* page = frame_page_row(view, page_row, y);
        // A row that reads the layout requests no background rows: it reads none of them.
        if (steep && view.columns &&
            (view.columns_far_entries == 0 || frame_far_entries(table, width) >= view.columns_far_entries)) {
            frame_refract_wrap(table, width, pixels, y);
            frame_column_runs(table, layout, width, height, y, runs);
            frame_refract_columns(out, view.columns, runs, layout, page, width);
            frame_refract_column_ends(view, layout, rows, page, y);
            continue;
        }
        const int64_t lowest = int64_t(y) + (steep ? FRAME_STEEP_ROWS : table.high / width) + FRAME_PREFETCH_ROWS;
        fetched = frame_prefetch_rows(view.background, width, fetched > y ? fetched : y,
                                      int32_t(lowest < height ? lowest : height));
        frame_refract_wrap(table, width, pixels, y);
        const RowReads reads = {view.background, y * width, pixels, steep ? width - 1 : 0};
        if (steep)
            for (int32_t x = 1; x + 8 <= width - 1 && x < 1 + FRAME_PREFETCH_AHEAD; x += 8)
                frame_prefetch8(view.background, table, reads.row_start, pixels, x);
        const int32_t split = table.wrap_from < width - 1 ? table.wrap_from : width - 1;
        frame_refract_inside(out, reads, table, page, 1, split);
        frame_refract_wrapped(out, reads, table, page, split > 1 ? split : 1, width - 1);
        frame_refract_ends(view, rows, page, y);
    }
}

FRAME_AVX2 void frame_wrap_vector(const FrameView& view, int32_t first_row, int32_t page_row, FrameBand band)
{
    if (!view.background) {
        frame_wrap_fused(view, first_row, page_row, band);
        return;
    }
    int32_t r = frame_wrap_band_row(view, first_row, band);
    for (int32_t y = band.first; y < band.end; ++y) {
        frame_copy_blend_row(view.screen + int64_t(y) * view.width,
                             view.background + int64_t(r) * view.background_width,
                             frame_page_row(view, page_row, y), view.width);
        if (++r == view.background_height)
            r = 0;
    }
}

FRAME_AVX2 void frame_overlay_vector(const FrameView& view, int32_t page_row, FrameBand band)
{
    for (int32_t y = band.first; y < band.end; ++y)
        if (const uint8_t* page = frame_page_row(view, page_row, y))
            frame_blend_run(view.screen + int64_t(y) * view.width, page, view.width);
}

#endif
