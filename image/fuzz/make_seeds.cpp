// Writes the decoder fuzz target's seed corpus into the directory given as the first
// argument: small pictures from libjpeg-turbo's encoder in every layout the decoder
// takes (sampling, grey, restart intervals, optimised tables, odd sizes, qualities).
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>  // needs FILE and size_t declared first

#include <string>
#include <vector>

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
    std::vector<unsigned char> rgb(static_cast<size_t>(seed.width) * seed.height * 3);
    unsigned state = 7;
    for (size_t i = 0; i < rgb.size(); ++i) {
        state = state * 1103515245u + 12345u;
        const size_t pixel = i / 3;
        const int x = static_cast<int>(pixel % seed.width), y = static_cast<int>(pixel / seed.width);
        rgb[i] = static_cast<unsigned char>((x * 9 + y * 5 + (i % 3) * 70 + ((state >> 16) & 31)) & 255);
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::perror(path.c_str());
        std::exit(1);
    }
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = static_cast<JDIMENSION>(seed.width);
    cinfo.image_height = static_cast<JDIMENSION>(seed.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, seed.quality, TRUE);
    if (seed.grey)
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    cinfo.comp_info[0].h_samp_factor = seed.h;
    cinfo.comp_info[0].v_samp_factor = seed.v;
    cinfo.optimize_coding = seed.optimize ? TRUE : FALSE;
    cinfo.restart_interval = static_cast<unsigned>(seed.restart_mcus);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = rgb.data() + static_cast<size_t>(cinfo.next_scanline) * seed.width * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: jpeg_fuzz_seeds DIR\n");
        return 2;
    }
    for (const Seed& seed : seeds)
        seed_write(std::string(argv[1]) + "/" + seed.name + ".jpg", seed);
    return 0;
}
