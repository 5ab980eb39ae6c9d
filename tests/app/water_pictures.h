// Water pictures for the frame's tests and benchmarks: a gentle pair like the shipped
// ones, and the worst cases an author may bring, whose slopes span the whole 0-255 range
// so that each pixel's refracted read lands hundreds of rows up or down. Each kind makes
// a 256 x 256 grey picture; `which` (0 or 1) picks the first or the second of a pair.
#pragma once
#include <cmath>
#include <cstdint>

#include "image/image.h"

enum WaterKind {
    WATER_GENTLE,     // smooth sines, a mean of about one step between neighbours
    WATER_NOISE,      // every byte independent, 0 to 255
    WATER_LETTERING,  // glyphs of sharp strokes, 255 on 0, two pixels wide
    WATER_DOTS,       // a jittered field of small discs, 255 on 0
};

inline constexpr WaterKind WATER_KINDS[] = {WATER_GENTLE, WATER_NOISE, WATER_LETTERING, WATER_DOTS};
inline constexpr const char* WATER_KIND_NAMES[] = {"gentle", "noise", "lettering", "dots"};

inline uint32_t water_hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    return x ^ (x >> 16);
}

// One 16 x 16 cell of lettering: a glyph of up to eight strokes of a 12 x 12 box (three
// bars, four half-uprights, one diagonal), each present or not by the cell's hash.
inline bool water_glyph_stroke(uint32_t glyph, int32_t x, int32_t y)
{
    if (x < 2 || x >= 14 || y < 2 || y >= 14)
        return false;
    const int32_t u = x - 2, v = y - 2;
    const bool bars[] = {v < 2, v >= 5 && v < 7, v >= 10, u < 2 && v < 7, u < 2 && v >= 5,
                         u >= 10 && v < 7, u >= 10 && v >= 5, u - v >= -1 && u - v <= 0};
    for (int32_t stroke = 0; stroke < 8; ++stroke)
        if ((glyph >> stroke & 1) && bars[stroke])
            return true;
    return false;
}

inline uint8_t water_value(WaterKind kind, int32_t which, int32_t x, int32_t y)
{
    const uint32_t seed = water_hash(uint32_t(which) * 0x9E3779B9u + uint32_t(kind) + 1);
    switch (kind) {
    case WATER_GENTLE: {
        const double tau = 6.283185307179586 / 256;
        return which == 0 ? uint8_t(180 + 14 * std::sin(tau * x) * std::cos(2 * tau * y) +
                                    8 * std::sin(3 * tau * (x + y)))
                          : uint8_t(60 + 12 * std::cos(2 * tau * x + 1) * std::sin(tau * y) +
                                    8 * std::cos(3 * tau * y));
    }
    case WATER_NOISE:
        return uint8_t(water_hash(seed ^ uint32_t(y * 256 + x)));
    case WATER_LETTERING:
        return water_glyph_stroke(water_hash(seed + uint32_t((y / 16) * 16 + x / 16)), x % 16, y % 16) ? 255 : 0;
    case WATER_DOTS: {
        // A dot of radius 2 in each 8 x 8 cell, its centre moved by up to 1 pixel.
        const uint32_t cell = water_hash(seed + uint32_t((y / 8) * 32 + x / 8));
        const int32_t dx = x % 8 - 4 - int32_t(cell % 3) + 1;
        const int32_t dy = y % 8 - 4 - int32_t(cell / 3 % 3) + 1;
        return dx * dx + dy * dy <= 5 ? 255 : 0;
    }
    }
    return 0;
}

// A fresh 256 x 256 grey picture of the kind from tracked memory (so that the code under
// test may release it), or null when memory runs out.
inline Image* water_picture(WaterKind kind, int32_t which)
{
    Image* image = image_new(256, 256, 1);
    if (image)
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < 256; ++x)
                image->pixels[y * 256 + x] = water_value(kind, which, x, y);
    return image;
}
