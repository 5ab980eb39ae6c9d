// Ogg Vorbis files through libvorbisenc: interleaved samples as one stream, for the
// synthesiser's music and for the tests' tracks. The stream serial and the comments are
// the caller's, so the bytes repeat from build to build.
#pragma once
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct VorbisOutStream {
    int channels;
    long rate;
    float quality;  // libvorbisenc's VBR quality, -0.1 ... 1
    int serial;
    std::vector<std::pair<std::string, std::string>> tags;  // comment tags, in order
};

enum VorbisOutResult { VORBIS_OUT_WRITTEN, VORBIS_OUT_REFUSED, VORBIS_OUT_WRITE_FAILED };

// samples: `channels` interleaved per frame, each in -1 ... 1. Refused (nothing written)
// when the encoder does not take the rate, the channels or the quality.
VorbisOutResult vorbis_out_encode(FILE* file, const VorbisOutStream& stream, const std::vector<float>& samples);
