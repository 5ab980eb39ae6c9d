// The screen's description for the platform: a BITMAPINFO (40-byte header and a colour
// table of 256 entries) for a top-down 32-bit BI_RGB bitmap. Used by device start.
#pragma once
#include <cstdint>

constexpr int BITMAP_HEADER_SIZE = 40;
constexpr int BITMAP_COLOUR_COUNT = 256;

// Zeroes the whole 8192-byte block, then writes the header and the colour table.
void screen_bitmap_info_fill(uint8_t* bitmap_info, int32_t width, int32_t height);
