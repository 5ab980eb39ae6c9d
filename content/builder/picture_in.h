// An author's own pictures, PNG (libpng) or JPEG of any kind (libjpeg-turbo), read as RGB
// bytes for the picture backgrounds of backgrounds.txt and the @picture lines of the pages.
// A file that cannot be read stops the build with the line that names it, the file and the
// library's reason.
#pragma once
#include "config.h"

#include <cstdint>
#include <string>
#include <vector>

struct PictureIn {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width x height pixels of R, G, B, rows from the top
};

// The file `name` of the folder `folder`, as `line` names it. PNG: 8 or 16 bits
// (16 rounded to 8), palette, grey, interlaced; the values as stored (no gamma applied), and
// alpha composited over black. JPEG: grey, colour, CMYK (inverted when an Adobe marker says
// so). Either is at most JPEG_DIMENSION_LIMIT pixels a side, the engine's decoder's bound.
PictureIn picture_in_read(const ConfigLine& line, const std::string& folder, const std::string& name);

// The size a picture is set at: `width` x `height` as `line` asks, where 0 on one side
// keeps the picture's proportions (at least 1 pixel) and 0 on both its own size; a
// negative side stops the build at the line.
void picture_in_size(const ConfigLine& line, const PictureIn& picture, int& width, int& height);
