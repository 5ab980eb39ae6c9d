// Baseline JPEG files from the builder's pictures, through libjpeg-turbo: sequential
// Huffman coding (SOF0), three components with 4:2:0 chroma, fixed settings so that the
// bytes repeat.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// rgb holds width x height pixels of three bytes R, G, B.
void jpeg_out_rgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, int quality);

// A grey picture stored as Y, Cb, Cr with neutral chroma, so that R = G = B = Y when decoded.
void jpeg_out_grey(const std::string& path, int width, int height, const std::vector<uint8_t>& grey, int quality);
