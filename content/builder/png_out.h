// PNG files through libpng: 8-bit RGB. The starter issue's picture is written with it by
// `ombrel new`.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// rgb holds width x height pixels of three bytes R, G, B, written into `file` (open for
// writing). Gives libpng's reason when it fails, else "".
std::string png_out_rgb(FILE* file, int width, int height, const std::vector<uint8_t>& rgb);
