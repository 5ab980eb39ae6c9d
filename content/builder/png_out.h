// PNG files in memory: 8-bit grey, RGB or RGBA pixels, every row unfiltered and the rows
// deflated by zlib in one piece. The text edition's figures (edition_out) and the
// program's icons (`ombrel icon --png`) are written with it.
#pragma once
#include <cstdint>
#include <string>

// The file of width x height pixels of `channels` bytes each (1: grey, 3: R, G, B, 4: R, G,
// B, A), rows from the top; empty when zlib fails.
std::string png_encode(int width, int height, int channels, const uint8_t* pixels);
