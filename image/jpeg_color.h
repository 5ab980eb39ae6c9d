// Inside the decoder: a row taken from the component planes to the pixels of each output
// format. Y, Cb, Cr rows (chroma read at x >> shift, which repeats each sample 2^shift
// times) become R, G, B, one byte (R + G + B) / 3, or B, G, R, 0xFF; scalar and, on x86,
// SSE2, AVX2 and AVX-512 give the same bytes, and none writes outside the row's count pixels. A
// grey row becomes the same formats with R = G = B.
#pragma once
#include <array>
#include <cstdint>

#include "core/vector.h"
#include "image/jpeg_format.h"

// One row of Y, Cb, Cr planes to the pixels of one format; reads nothing past the row's
// samples and writes nothing past its count pixels. The kernel table (jpeg_kernels.h)
// holds one level's routines.
using JpegYccRow = void (*)(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, uint8_t* out, int32_t count);

// Each level's rows, one routine for each format, indexed by JpegFormat.
using JpegYccRows = std::array<JpegYccRow, JPEG_FORMAT_COUNT>;
extern const JpegYccRows jpeg_ycc_rows_scalar;
#if OMBREL_X86_VECTOR
extern const JpegYccRows jpeg_ycc_rows_sse2;
extern const JpegYccRows jpeg_ycc_rows_avx2;
extern const JpegYccRows jpeg_ycc_rows_avx512;  // jpeg_color_avx512.cpp

// pshufb masks that interleave 16 R, 16 G and 16 B bytes into 48 bytes R, G, B, ...:
// output chunk k (16 bytes) takes from channel c the bytes whose position is c mod 3.
struct JpegInterleaveMasks {
    alignas(16) uint8_t mask[3][3][16];  // [chunk][channel][byte]
};
inline constexpr JpegInterleaveMasks jpeg_interleave_masks = [] {
    JpegInterleaveMasks masks{};
    for (int chunk = 0; chunk < 3; ++chunk)
        for (int channel = 0; channel < 3; ++channel)
            for (int j = 0; j < 16; ++j) {
                const int position = 16 * chunk + j;
                masks.mask[chunk][channel][j] = static_cast<uint8_t>(position % 3 == channel ? position / 3 : 0x80);
            }
    return masks;
}();
#endif
// R, G, B planes (in the places of Y, Cb and Cr, G and B read at x >> shift) to the
// pixels of each format, with no colour conversion: a file coded in RGB.
extern const JpegYccRows jpeg_rgb_rows;
void jpeg_grey_row(const uint8_t* grey, JpegFormat format, uint8_t* out, int32_t count);
