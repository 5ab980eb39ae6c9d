// Ogg Vorbis files from the synthesiser's samples, through libvorbisenc. The stream
// serial comes from the score and the comments carry only the title, so the bytes
// repeat from build to build.
#pragma once
#include "score.h"

#include <string>
#include <vector>

// samples: interleaved left and right, each in -1 ... 1, at the score's rate.
void vorbis_out_write(const std::string& path, const Score& score, const std::vector<float>& samples);
