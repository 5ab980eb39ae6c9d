// Sample-rate conversion; see resample.h.
#include "resample.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int RESAMPLE_ZEROS = 16;     // zero crossings of the sinc on each side
constexpr double RESAMPLE_GUARD = 0.96;  // the pass band's share of the lower rate's half

double resample_weight(double t, double cutoff, double half_width)
{
    if (std::fabs(t) >= half_width)
        return 0;
    const double x = M_PI * cutoff * t;
    const double sinc = t == 0 ? 1 : std::sin(x) / x;
    const double window = 0.42 + 0.5 * std::cos(M_PI * t / half_width) + 0.08 * std::cos(2 * M_PI * t / half_width);
    return cutoff * sinc * window;
}

}  // namespace

std::vector<float> resample(const std::vector<float>& samples, int channels, long rate_in, long rate_out)
{
    const size_t c = static_cast<size_t>(channels);
    const long common = std::gcd(rate_in, rate_out);
    const long phases = rate_out / common;  // output frame n sits at input frame n * step / phases
    const long step = rate_in / common;
    const double cutoff = std::min(1.0, RESAMPLE_GUARD * double(rate_out) / double(rate_in));
    const double half_width = RESAMPLE_ZEROS / cutoff;  // in input frames
    const long reach = static_cast<long>(std::ceil(half_width));
    const size_t taps = static_cast<size_t>(2 * reach + 1);
    // weights[phase * taps + j] applies to input frame (the frame at or before the output's
    // time) - reach + j, normalised so that a constant stays the same constant.
    std::vector<float> weights(static_cast<size_t>(phases) * taps);
    for (long phase = 0; phase < phases; phase++) {
        const double offset = double(phase) / double(phases);
        double sum = 0;
        for (size_t j = 0; j < taps; j++)
            sum += resample_weight(double(long(j) - reach) - offset, cutoff, half_width);
        for (size_t j = 0; j < taps; j++)
            weights[static_cast<size_t>(phase) * taps + j] =
                static_cast<float>(resample_weight(double(long(j) - reach) - offset, cutoff, half_width) / sum);
    }

    const long frames = static_cast<long>(samples.size() / c);
    const long out_frames = static_cast<long>((static_cast<long long>(frames) * phases + step / 2) / step);
    std::vector<float> out(static_cast<size_t>(out_frames) * c);
    for (long n = 0; n < out_frames; n++) {
        const long long position = static_cast<long long>(n) * step;
        const long at = static_cast<long>(position / phases);
        const float* weight = &weights[static_cast<size_t>(position % phases) * taps];
        const long first = std::max(0L, at - reach);
        const long last = std::min(frames - 1, at + reach);
        for (size_t channel = 0; channel < c; channel++) {
            double sum = 0;
            for (long k = first; k <= last; k++)
                sum += double(weight[k - (at - reach)]) * samples[static_cast<size_t>(k) * c + channel];
            out[static_cast<size_t>(n) * c + channel] = static_cast<float>(sum);
        }
    }
    return out;
}
