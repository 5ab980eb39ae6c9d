// Inside the decoder: Y, Cb, Cr to R, G, B for a run of three-byte pixels, in place.
#pragma once
#include <cstdint>

void jpeg_ycc_to_rgb_span_scalar(uint8_t* pixels, uint32_t count);
void jpeg_ycc_to_rgb_span_avx2(uint8_t* pixels, uint32_t count);
void jpeg_ycc_to_rgb_span(uint8_t* pixels, uint32_t count);
