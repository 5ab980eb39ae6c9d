// Binary PPM (P6) and PGM (P5) pictures of maxval 255, as the `ombrel` tool and
// ImageMagick write them: the one reader and writer of the tests.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    int channels = 3;             // 3 for P6, 1 for P5
    std::vector<uint8_t> pixels;  // width * height * channels bytes, rows from the top
    uint32_t at(int x, int y) const;  // 0xRRGGBB (grey repeated for P5)
};

std::string ppm_write(const Picture& picture);
// Null for anything but a whole P6 or P5 picture of maxval 255; comments in the header
// are skipped.
std::optional<Picture> ppm_read(const std::string& bytes);
// The screen's 32-bit pixels (red in bits 16-23) as an RGB picture.
Picture ppm_from_screen(const uint32_t* screen, int width, int height);
