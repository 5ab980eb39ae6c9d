// Writes the decoder fuzz target's seed corpus into the directory given as the first
// argument: small pictures from libjpeg-turbo's encoder in every layout the decoder
// takes (sampling, grey, restart intervals, optimised tables, odd sizes, qualities).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/jpeg_encode.h"

struct Seed {
    const char* name;
    int width, height, quality, h, v;
    bool grey, optimize;
    int restart_mcus;
};

static const Seed seeds[] = {
    {"420", 32, 32, 75, 2, 2, false, false, 0},
    {"422_odd", 33, 17, 50, 2, 1, false, false, 0},
    {"444_q100", 16, 16, 100, 1, 1, false, false, 0},
    {"440", 16, 24, 80, 1, 2, false, false, 0},
    {"411", 40, 8, 60, 4, 1, false, false, 0},
    {"grey", 24, 24, 90, 1, 1, true, false, 0},
    {"grey_sub", 24, 24, 90, 2, 2, true, false, 0},
    {"420_restart1", 48, 32, 70, 2, 2, false, false, 1},
    {"444_restart5", 40, 24, 70, 1, 1, false, true, 5},
    {"grey_restart3", 40, 16, 40, 1, 1, true, false, 3},
    {"420_opt_q10", 64, 48, 10, 2, 2, false, true, 0},
    {"tiny", 1, 1, 75, 2, 2, false, false, 0},
};

static void seed_write(const std::string& path, const Seed& seed)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(seed.width) * seed.height * 3);
    unsigned state = 7;
    for (size_t i = 0; i < rgb.size(); ++i) {
        state = state * 1103515245u + 12345u;
        const size_t pixel = i / 3;
        const int x = static_cast<int>(pixel % seed.width), y = static_cast<int>(pixel / seed.width);
        rgb[i] = static_cast<uint8_t>((x * 9 + y * 5 + (i % 3) * 70 + ((state >> 16) & 31)) & 255);
    }
    JpegEncodeOptions options;
    options.width = seed.width;
    options.height = seed.height;
    options.quality = seed.quality;
    options.sampling_h = seed.h;
    options.sampling_v = seed.v;
    options.grey = seed.grey;
    options.optimize = seed.optimize;
    options.restart_mcus = seed.restart_mcus;
    const std::string bytes = jpeg_encode(rgb, options);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fclose(out);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: jpeg_fuzz_seeds DIR\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    for (const Seed& seed : seeds)
        seed_write(std::string(argv[1]) + "/" + seed.name + ".jpg", seed);
    return 0;
}
