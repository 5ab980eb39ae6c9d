// The builder's small synthesiser: plays every note of a score with its instrument's
// oscillator, envelope and filter, adds a stereo echo, and gives the whole track as
// interleaved left and right samples scaled to a peak of 0.9.
#pragma once
#include "score.h"

#include <vector>

std::vector<float> synth_render(const Score& score);
