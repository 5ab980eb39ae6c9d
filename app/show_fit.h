// Brings freshly loaded pictures to the sizes the frame composition addresses them with,
// so that a picture of another size is still drawn sensibly: water pictures tiled into
// 256 x 256, backgrounds tiled to cover the screen, pages centred on the screen's width.
// A picture already of the right size is left as it is; one that cannot be brought to
// size (empty, or no memory for the copy) is released and left out.
#pragma once
#include <cstdint>

#include "image/image.h"

// The screen-sized grey work picture of the water frames, its bytes not cleared; null
// when memory runs out.
Image* show_new_height_map();

void show_fit_water(Image*& water);
void show_fit_background(Image*& background, int32_t water_mode);
void show_fit_page(Image*& page);
