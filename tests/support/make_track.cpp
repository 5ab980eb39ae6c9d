// Writes an Ogg Vorbis test track of a known signal: channel c carries a sine of
// frequency * (c + 1) Hz at amplitude 0.5, or with "noisy" that sine at 0.25 plus white
// noise at 0.25, which needs many more bits, like real music. A separate program because
// the encoder's library exports the same vorbis_* names as the decoder the engine links.
//   make_track OUT.ogg RATE CHANNELS FRAMES FREQUENCY [noisy]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vorbis_out.h"

int main(int argc, char** argv)
{
    if (argc != 6 && !(argc == 7 && std::string(argv[6]) == "noisy")) {
        std::fprintf(stderr, "usage: make_track OUT.ogg RATE CHANNELS FRAMES FREQUENCY [noisy]\n");
        return 1;
    }
    const long rate = std::atol(argv[2]);
    const int channels = std::atoi(argv[3]);
    const long frames = std::atol(argv[4]);
    const double frequency = std::atof(argv[5]);
    const bool noisy = argc == 7;
    FILE* out = std::fopen(argv[1], "wb");
    if (!out || rate <= 0 || channels <= 0 || frames < 0) {
        std::fprintf(stderr, "make_track: cannot write %s\n", argv[1]);
        return 1;
    }

    std::vector<float> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    uint32_t noise_state = 1;
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const double sine = std::sin(2.0 * M_PI * frequency * (c + 1) * double(i) / double(rate));
            noise_state = noise_state * 1664525u + 1013904223u;
            const double noise = double(noise_state >> 8) / double(1 << 24) * 2.0 - 1.0;
            samples[static_cast<size_t>(i) * channels + c] =
                static_cast<float>(noisy ? 0.25 * sine + 0.25 * noise : 0.5 * sine);
        }
    const VorbisOutResult result =
        vorbis_out_encode(out, {.channels = channels, .rate = rate, .quality = 0.6f, .serial = 1234, .tags = {}}, samples);
    const bool closed = std::fclose(out) == 0;
    if (result == VORBIS_OUT_REFUSED) {
        std::fprintf(stderr, "make_track: encoder refuses %ld Hz, %d channels\n", rate, channels);
        return 1;
    }
    if (result != VORBIS_OUT_WRITTEN || !closed) {
        std::fprintf(stderr, "make_track: write error on %s\n", argv[1]);
        return 1;
    }
    return 0;
}
