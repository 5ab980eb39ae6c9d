// Baseline JPEG files from the builder's pictures, through libjpeg-turbo: sequential
// Huffman coding (SOF0), three components, fixed settings so that the bytes repeat.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class Chroma { SUB_420, FULL_444 };

// rgb holds width x height pixels of three bytes R, G, B.
void jpeg_out_rgb(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, int quality,
                  Chroma chroma);

// A grey picture stored as Y, Cb, Cr with neutral chroma, so that R = G = B = Y when decoded.
void jpeg_out_grey(const std::string& path, int width, int height, const std::vector<uint8_t>& grey, int quality);
