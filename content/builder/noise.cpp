// Periodic value noise with quintic interpolation; see noise.h.
#include "noise.h"

#include <cmath>

namespace {

// Mixes two lattice coordinates and the seed into 32 bits. Unsigned arithmetic wraps on overflow,
// so the same inputs give the same value in each build.
uint32_t noise_hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

double noise_lattice(int x, int y, int cells_x, int cells_y, uint32_t seed)
{
    // The second remainder brings negative coordinates into range: with 4 cells, x = -1 gives -1
    // and then 3, and x = 4 gives 0. This wrap makes the noise periodic.
    uint32_t wx = static_cast<uint32_t>(((x % cells_x) + cells_x) % cells_x);
    uint32_t wy = static_cast<uint32_t>(((y % cells_y) + cells_y) % cells_y);
    return (noise_hash(wx, wy, seed) & 0xffffff) / double(0xffffff);
}

double noise_fade(double t)
{
    // Runs from 0 to 1 with no slope at either end, so neighbouring cells join smoothly; t = 0.5
    // gives 0.125 * 4 = 0.5.
    return t * t * t * (t * (t * 6 - 15) + 10);
}

double noise_octave(double u, double v, int cells_x, int cells_y, uint32_t seed)
{
    double fx = std::floor(u);
    double fy = std::floor(v);
    int ix = static_cast<int>(fx);
    int iy = static_cast<int>(fy);
    double tx = noise_fade(u - fx);
    double ty = noise_fade(v - fy);
    double a = noise_lattice(ix, iy, cells_x, cells_y, seed);
    double b = noise_lattice(ix + 1, iy, cells_x, cells_y, seed);
    double c = noise_lattice(ix, iy + 1, cells_x, cells_y, seed);
    double d = noise_lattice(ix + 1, iy + 1, cells_x, cells_y, seed);
    double top = a + (b - a) * tx;
    double bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

}  // namespace

double noise_at(const NoiseField& field, double x, double y)
{
    double sum = 0;
    double weight = 1;
    double total = 0;
    int cells_x = field.cells_x;
    int cells_y = field.cells_y;
    for (int octave = 0; octave < field.octaves; octave++) {
        double u = x / field.period_x * cells_x;
        double v = y / field.period_y * cells_y;
        // The shifted seed gives each octave its own lattice values.
        sum += weight * noise_octave(u, v, cells_x, cells_y, field.seed + 977u * octave);
        total += weight;
        weight *= field.gain;
        cells_x *= 2;
        cells_y *= 2;
    }
    // Dividing by the summed weights keeps the result in 0 to 1 while gain is not negative.
    return sum / total;
}

void ramp_colour(const Ramp& ramp, double t, float rgb[3])
{
    size_t last = ramp.stops.size() - 1;
    if (t <= ramp.stops[0]) {
        for (int c = 0; c < 3; c++)
            rgb[c] = ramp.rgb[0][c];
        return;
    }
    for (size_t i = 0; i < last; i++) {
        // Two equal stops make a hard step: with stops 0, 0.5, 0.5, 1 a t of 0.5 gets the first
        // 0.5 stop's colour, and a larger t starts from the second's.
        if (t <= ramp.stops[i + 1]) {
            double span = ramp.stops[i + 1] - ramp.stops[i];
            double f = span > 0 ? (t - ramp.stops[i]) / span : 0;
            for (int c = 0; c < 3; c++)
                rgb[c] = static_cast<float>(ramp.rgb[i][c] + (ramp.rgb[i + 1][c] - ramp.rgb[i][c]) * f);
            return;
        }
    }
    for (int c = 0; c < 3; c++)
        rgb[c] = ramp.rgb[last][c];
}
