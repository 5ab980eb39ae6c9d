// Sample-rate conversion of interleaved samples, for an author's recordings whose rate is
// not one the engine plays: a windowed sinc (a Blackman window over 16 zero crossings each
// side) low-passed below the lower rate's half, in phase with the input (output frame n is
// the input's signal at n / rate_out seconds). The weights of each phase of the two rates'
// ratio are worked out once, so the same samples always give the same bytes.
#pragma once
#include <vector>

// Rates 1 ... RESAMPLE_MAX_RATE Hz; the input is silent before its first frame and after its
// last. Gives round(frames * rate_out / rate_in) frames.
constexpr long RESAMPLE_MAX_RATE = 192000;
std::vector<float> resample(const std::vector<float>& samples, int channels, long rate_in, long rate_out);
