// Test pictures written with libjpeg-turbo's encoder: the one place tests, benchmarks and
// the fuzz seed generator turn pixels into JPEG files (baseline unless asked otherwise).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct JpegEncodeOptions {
    int width = 64;
    int height = 48;
    int quality = 75;
    int sampling_h = 2;  // component 0's factors; the chroma components are 1 x 1
    int sampling_v = 2;
    int cb_h = 1;        // component 1's factors
    int cb_v = 1;
    bool grey = false;       // one component, from the RGB input
    bool optimize = false;   // optimised Huffman tables
    int restart_mcus = 0;    // restart interval in MCUs (0: none)
    int restart_rows = 0;    // restart interval in MCU rows (0: none)
    bool progressive = false;   // libjpeg's progressive scans instead of one baseline scan
    bool cmyk = false;          // the input is C, M, Y, K (4 bytes a pixel), stored as they are
    bool adobe_marker = true;   // with cmyk: the Adobe marker that says the samples are inverted
};

// The file's bytes for `rgb` (width * height * 3 bytes, or 4 with cmyk, rows from the top).
std::string jpeg_encode(const std::vector<uint8_t>& rgb, const JpegEncodeOptions& options);

// fill(x, y) gives 0xRRGGBB; the file is written at quality 95 with 4:2:0 chroma.
// True when the file was written.
bool jpeg_encode_file(const std::string& path, int width, int height, const std::function<uint32_t(int, int)>& fill);

// A hand-made grey file of width x height whose every block is flat: one quantisation
// table, one-bit DC and AC codes (both symbol 0), then `data` zero bytes of scan data and
// the end of image. Each zero byte holds four blocks, so a short `data` gives a file cut
// inside its scan; (16384, 16384, 145) is 285 bytes that claim 16384 x 16384 pixels.
std::string jpeg_flat_grey(int width, int height, size_t data);
