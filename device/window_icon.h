// The program's icon, one picture for every platform: an umbrella over two rows of waves,
// 32 x 32 pixels of a 16-colour palette. The SDL back end sets it on its window;
// `ombrel icon` writes it as the .ico file of the Windows icon resource.
#pragma once
#include <cstdint>

constexpr int WINDOW_ICON_SIZE = 32;
constexpr int WINDOW_ICON_COLOURS = 16;
constexpr int WINDOW_ICON_CLEAR = -1;

// The palette index of pixel (x, y), rows from the top, or WINDOW_ICON_CLEAR.
int window_icon_index(int x, int y);
// Palette entry `index` as 0xRRGGBB.
uint32_t window_icon_colour(int index);
// Writes WINDOW_ICON_SIZE x WINDOW_ICON_SIZE ARGB8888 pixels, rows from the top, 0 where
// the icon is clear.
void window_icon_pixels(uint32_t* pixels);
