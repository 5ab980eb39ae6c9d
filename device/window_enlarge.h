// Pixel repetition for a window back end that enlarges the screen itself: each pixel of
// a width × height screen becomes a scale × scale block of the destination. Used by the
// SDL back end to present into its window surface.
#pragma once
#include <cstddef>
#include <cstdint>

// Writes width × scale by height × scale pixels from destination on, whose rows lie
// destination_pitch bytes apart.
void window_enlarge(const uint32_t* source, int32_t width, int32_t height, int32_t scale, uint8_t* destination,
                    size_t destination_pitch);
