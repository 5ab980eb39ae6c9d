// Tileable smooth noise and colour ramps for the procedural pictures. The noise repeats
// after a whole number of lattice cells in each direction, so a picture built from it
// wraps without a seam when its size is the period.
#pragma once
#include <cstdint>
#include <vector>

struct NoiseField {
    double period_x;    // picture width the noise repeats over, pixels
    double period_y;    // picture height the noise repeats over, pixels
    int cells_x;        // lattice cells across one period at the first octave
    int cells_y;
    int octaves;        // each octave doubles the cells and multiplies the weight by gain
    double gain;
    uint32_t seed;
};

// Value in 0 ... 1 at pixel (x, y).
double noise_at(const NoiseField& field, double x, double y);

struct Ramp {
    std::vector<double> stops;             // ascending positions in 0 ... 1
    std::vector<std::vector<float>> rgb;   // one colour per stop, 0 ... 255
};

void ramp_colour(const Ramp& ramp, double t, float rgb[3]);
