// Writes one of the frame tests' water pictures (tests/app/water_pictures.h) as a binary
// PGM on standard output, for bench/frame_switch/run.sh to make a data folder with the
// worst-case water. usage: water_picture KIND WHICH (KIND 1 noise, 2 lettering, 3 dots;
// WHICH 0 or 1, the first or second picture of the pair).
#include <cstdio>
#include <cstdlib>

#include "water_pictures.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const WaterKind kind = WaterKind(std::atoi(argv[1]));
    const int32_t which = std::atoi(argv[2]);
    std::printf("P5\n256 256\n255\n");
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x)
            std::putchar(water_value(kind, which, x, y));
    return 0;
}
