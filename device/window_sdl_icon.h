// The program's 32 x 32 icon for the SDL back end, as ARGB8888 pixels (clear where the
// alpha byte is 0), rows from the top.
#pragma once
#include <cstdint>

constexpr int WINDOW_ICON_SIZE = 32;

// Writes WINDOW_ICON_SIZE x WINDOW_ICON_SIZE pixels.
void window_sdl_icon_pixels(uint32_t* pixels);
