// Decodes a whole track with Tremor directly: the reference that the player's output and
// the built music are checked against (the integer decoder's own output, not a
// floating-point decoder's). A track that does not open gives no channels and no samples.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <tremor/ivorbisfile.h>
#include <vector>

struct ReferenceTrack {
    std::vector<int16_t> samples;  // interleaved, host order
    int channels = 0;
    long rate = 0;
};

inline ReferenceTrack tremor_decode(const std::string& path)
{
    ReferenceTrack track;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return track;
    OggVorbis_File decoder;
    if (ov_open(file, &decoder, nullptr, 0) < 0) {
        std::fclose(file);
        return track;
    }
    track.channels = ov_info(&decoder, -1)->channels;
    track.rate = ov_info(&decoder, -1)->rate;
    char buffer[4096 * 12];
    int section = 0;
    for (int errors = 0; errors < 1000;) {
        const long got = ov_read(&decoder, buffer, sizeof buffer, &section);
        if (got == 0)
            break;
        if (got < 0) {
            ++errors;
            continue;
        }
        const auto* samples = reinterpret_cast<const int16_t*>(buffer);
        track.samples.insert(track.samples.end(), samples, samples + got / 2);
    }
    ov_clear(&decoder);
    return track;
}
