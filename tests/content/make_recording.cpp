// Writes a test recording of the known signal (recording_signal.h) with libsndfile:
//   make_recording OUT KIND RATE CHANNELS SECONDS
// KIND: wav16 (16-bit PCM WAV), wavfloat (32-bit float WAV), flac (16-bit FLAC) or ogg
// (Ogg Vorbis). A separate program because libsndfile's Vorbis library exports the same
// vorbis_* names as the decoder the engine links.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sndfile.h>
#include <string>
#include <vector>

#include "recording_signal.h"

int main(int argc, char** argv)
{
    const std::map<std::string, int> kinds = {{"wav16", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                              {"wavfloat", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                                              {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                              {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS}};
    if (argc != 6 || !kinds.count(argv[2])) {
        std::fprintf(stderr, "usage: make_recording OUT wav16|wavfloat|flac|ogg RATE CHANNELS SECONDS\n");
        return 1;
    }
    SF_INFO info{};
    info.samplerate = std::atoi(argv[3]);
    info.channels = std::atoi(argv[4]);
    info.format = kinds.at(argv[2]);
    const long frames = std::lround(std::atof(argv[5]) * info.samplerate);
    SNDFILE* sound = sf_open(argv[1], SFM_WRITE, &info);
    if (!sound) {
        std::fprintf(stderr, "make_recording: %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    std::vector<float> samples(static_cast<size_t>(frames) * info.channels);
    for (long n = 0; n < frames; n++)
        for (int c = 0; c < info.channels; c++)
            samples[static_cast<size_t>(n) * info.channels + c] =
                static_cast<float>(recording_signal(c, double(n) / info.samplerate));
    const bool written = sf_writef_float(sound, samples.data(), frames) == frames;
    sf_close(sound);
    if (!written) {
        std::fprintf(stderr, "make_recording: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
