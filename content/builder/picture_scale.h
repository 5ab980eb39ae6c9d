// Pictures brought to another size for the builder's outputs: each side on its own, an area
// average where it shrinks (every source pixel counts by the share of it an output pixel
// covers) and a linear blend of the two nearest pixels where it grows, edges held. Called for
// an author's picture backgrounds and page pictures; the same pixels always give the same bytes.
#pragma once
#include <cstdint>
#include <vector>

// `pixels`: width x height pixels of `channels` bytes, rows from the top; the result has
// new_width x new_height of them.
std::vector<uint8_t> picture_scale(const std::vector<uint8_t>& pixels, int width, int height, int channels,
                                   int new_width, int new_height);
