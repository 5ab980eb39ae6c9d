// isolated_pixels_measure [--bare] OMBREL DATA PAGE...: the share of isolated pixels (isolated_pixels.h) in
// the frames of each page at every phase of WATER_PHASES, one line a page: the page, each
// phase's share in percent and their mean. --bare measures the background alone: the
// frames of a copy of DATA whose page pictures are a flat 128, which leaves every pixel
// to the refracted background. Used to compare backgrounds before and after a change of
// their recipes.
#include "isolated_pixels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    const bool bare = argc > 1 && std::strcmp(argv[1], "--bare") == 0;
    const int first = bare ? 2 : 1;
    if (argc < first + 3) {
        std::fprintf(stderr, "usage: isolated_pixels_measure [--bare] OMBREL DATA PAGE...\n");
        return 2;
    }
    const std::string ombrel = argv[first];
    std::string data = argv[first + 1];
    const std::string work = fs::temp_directory_path() / ("isolated-pixels-" + std::to_string(getpid()));
    fs::create_directories(work);
    int status = bare && !isolated_bare(data, work, &data) ? 1 : 0;
    for (int i = first + 2; i < argc && status == 0; ++i) {
        const int page = std::atoi(argv[i]);
        long isolated = 0, measured = 0;
        std::printf("page %d:", page);
        for (const WaterPhase phase : WATER_PHASES) {
            const std::optional<Picture> frame = isolated_shot(ombrel, data, page, phase, work);
            if (!frame) {
                std::fprintf(stderr, "isolated_pixels_measure: no frame of page %d\n", page);
                status = 1;
                break;
            }
            const IsolatedCount counted = isolated_count(*frame);
            std::printf(" %.3f", 100.0 * double(counted.isolated) / double(counted.measured));
            isolated += counted.isolated;
            measured += counted.measured;
        }
        std::printf("  mean %.3f %%\n", measured ? 100.0 * double(isolated) / double(measured) : 0.0);
    }
    fs::remove_all(work);
    return status;
}
