// The fused frame with AVX2: the refraction computes the displaced index of 16 pixels
// at once (one multiply-add gives dv × W + dh for each pixel) and gathers their
// background pixels 8 at a time; the page blend works on 8 pixels with saturating byte
// arithmetic. Picked at run time; other processors take the portable fused path.
#include "app/frame_internal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define FRAME_AVX2 __attribute__((target("avx2")))

bool frame_vector_supported()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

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

// Displaced indices of 8 pixels: s = n + 4 × (dv × W + dh), brought into 0 ... W × H - 1
// with one correction each way; lanes still outside (a slope of more than one screen)
// get the full wrap one by one.
FRAME_AVX2 static inline __m256i frame_displace8(__m256i pairs, __m256i n, __m256i weights, int32_t pixels)
{
    const __m256i size = _mm256_set1_epi32(pixels);
    const __m256i last = _mm256_set1_epi32(pixels - 1);
    const __m256i zero = _mm256_setzero_si256();
    __m256i s = _mm256_add_epi32(n, _mm256_slli_epi32(_mm256_madd_epi16(pairs, weights), 2));
    s = _mm256_add_epi32(s, _mm256_and_si256(_mm256_cmpgt_epi32(zero, s), size));
    s = _mm256_sub_epi32(s, _mm256_and_si256(_mm256_cmpgt_epi32(s, last), size));
    const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(zero, s), _mm256_cmpgt_epi32(s, last));
    if (!_mm256_testz_si256(outside, outside)) {
        alignas(32) int32_t lanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), s);
        for (int32_t& lane : lanes)
            lane = frame_wrap_index(lane, pixels);
        s = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
    }
    return s;
}

FRAME_AVX2 static void frame_refract_row(const FrameView& view, int32_t y, const uint8_t* page)
{
    const int32_t width = view.width;
    const int32_t pixels = width * view.height;
    const int32_t n0 = y * width;
    const uint8_t* map = view.height_map;
    const int* background = reinterpret_cast<const int*>(view.background);
    uint32_t* out = view.screen + n0;
    // madd_epi16 of the pairs (dv, dh) with (W, 1) gives dv × W + dh per pixel.
    const __m256i weights = _mm256_set1_epi32(int32_t(uint32_t(1) << 16 | uint32_t(width)));
    const __m256i step_low = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i step_high = _mm256_setr_epi32(8, 9, 10, 11, 12, 13, 14, 15);

    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const uint8_t* m = map + n0 + x;
        // Quarters reordered (0, 2, 1, 3) so that the in-lane unpacks give pixels 0-7
        // and 8-15 in order.
        const __m256i dv = _mm256_permute4x64_epi64(_mm256_sub_epi16(frame_load16(m - width), frame_load16(m + width)), 0xD8);
        const __m256i dh = _mm256_permute4x64_epi64(_mm256_sub_epi16(frame_load16(m - 1), frame_load16(m + 1)), 0xD8);
        const __m256i n = _mm256_set1_epi32(n0 + x);
        const __m256i s_low = frame_displace8(_mm256_unpacklo_epi16(dv, dh), _mm256_add_epi32(n, step_low), weights, pixels);
        const __m256i s_high = frame_displace8(_mm256_unpackhi_epi16(dv, dh), _mm256_add_epi32(n, step_high), weights, pixels);
        const __m256i low = _mm256_i32gather_epi32(background, s_low, 4);
        const __m256i high = _mm256_i32gather_epi32(background, s_high, 4);
        frame_blend16(out + x, low, high, page ? page + x : nullptr);
    }
    for (; x < width; ++x) {
        const uint8_t* m = map + n0 + x;
        const int32_t s = frame_wrap_index(n0 + x + 4 * ((int32_t(m[-width]) - int32_t(m[width])) * width +
                                                          (int32_t(m[-1]) - int32_t(m[1]))),
                                           pixels);
        out[x] = page ? frame_blend(view.background[s], page[x]) : view.background[s];
    }
}

FRAME_AVX2 void frame_water_vector(const FrameView& view, WaterPhases phases, int32_t page_row)
{
    if (!view.height_map || !view.background) {
        frame_water_fused(view, phases, page_row);
        return;
    }
    const int32_t width = view.width;
    const int32_t height = view.height;
    alignas(32) uint8_t period[WATER_SIZE];
    int32_t built = 0;
    const auto build_through = [&](int32_t last) {
        for (; built <= last && built < height; ++built) {
            frame_height_period(view, phases, built, period);
            frame_height_repeat(period, view.height_map + int64_t(built) * width, width);
        }
    };
    build_through(1);
    for (int32_t y = 1; y < height - 1; ++y) {
        build_through(y + 1);
        frame_refract_row(view, y, frame_page_row(view, page_row, y));
    }
    build_through(height - 1);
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

FRAME_AVX2 void frame_wrap_vector(const FrameView& view, int32_t first_row, int32_t page_row)
{
    if (!view.background) {
        frame_wrap_fused(view, first_row, page_row);
        return;
    }
    int32_t r = first_row;
    for (int32_t y = 0; y < view.height; ++y) {
        frame_copy_blend_row(view.screen + int64_t(y) * view.width,
                             view.background + int64_t(r) * view.background_width,
                             frame_page_row(view, page_row, y), view.width);
        if (++r == view.background_height)
            r = 0;
    }
}

// In place: groups of 16 pixels whose page values are all 128 are neither read nor written.
FRAME_AVX2 void frame_overlay_vector(const FrameView& view, int32_t page_row)
{
    const int32_t width = view.width;
    for (int32_t y = 1; y < view.height - 1; ++y) {
        const uint8_t* page = frame_page_row(view, page_row, y);
        if (!page)
            continue;
        uint32_t* row = view.screen + int64_t(y) * width;
        int32_t x = 0;
        for (; x + 16 <= width; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(page + x));
            if (frame_all_neutral(v))
                continue;
            const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
            const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x + 8));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), frame_blend8(low, v));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x + 8), frame_blend8(high, _mm_srli_si128(v, 8)));
        }
        for (; x < width; ++x)
            if (page[x] != BLEND_NEUTRAL)
                row[x] = frame_blend(row[x], page[x]);
    }
}

#else

bool frame_vector_supported() { return false; }

void frame_water_vector(const FrameView& view, WaterPhases phases, int32_t page_row)
{
    frame_water_fused(view, phases, page_row);
}

void frame_wrap_vector(const FrameView& view, int32_t first_row, int32_t page_row)
{
    frame_wrap_fused(view, first_row, page_row);
}

void frame_overlay_vector(const FrameView& view, int32_t page_row) { frame_overlay_fused(view, page_row); }

#endif
