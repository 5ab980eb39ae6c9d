// WAV files through libsndfile: 16-bit PCM of interleaved samples. The starter issue's
// recording is written with it by `ombrel new`.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// samples: `channels` interleaved per frame, each in -1 ... 1, written into `file` (open
// for writing, at its start). Gives libsndfile's reason when it fails, else "".
std::string wav_out(FILE* file, int rate, int channels, const std::vector<float>& samples);
