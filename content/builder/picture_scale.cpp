// Picture scaling; see picture_scale.h.
#include "picture_scale.h"

#include <algorithm>
#include <cmath>

namespace {

// The source pixels one output pixel along a side takes, and their weights, which add to 1.
struct ScaleTap {
    int first = 0;
    std::vector<double> weights;
};

// Builds one tap per output pixel along a side, so a tap serves every row or column alike.
// Shrinking and growing fill the weights differently. An unchanged length takes the growing
// branch, where step is 1 and each pixel falls on its own source with weight 1.
std::vector<ScaleTap> picture_scale_taps(int length, int new_length)
{
    std::vector<ScaleTap> taps(static_cast<size_t>(new_length));
    const double step = double(length) / new_length;  // source pixels an output pixel spans
    for (int i = 0; i < new_length; i++) {
        ScaleTap& tap = taps[static_cast<size_t>(i)];
        if (new_length < length) {
            const double start = i * step;
            // Shrinking 5 pixels to 2 gives a step of 2.5: the first output pixel covers 0 to 2.5
            // with weights 0.4, 0.4 and 0.2, the second 2.5 to 5 with 0.2, 0.4 and 0.4.
            const double end = start + step;
            tap.first = static_cast<int>(std::floor(start));
            // The length test keeps the last tap inside the side should rounding put its end just
            // past it.
            for (int j = tap.first; j < length && j < end; j++)
                tap.weights.push_back((std::min<double>(end, j + 1) - std::max<double>(start, j)) / step);
        } else {
            // Pixel centres are matched, hence the halves. From 2 pixels to 4, the centres -0.25,
            // 0.25, 0.75 and 1.25 are held to 0, 0.25, 0.75 and 1.
            const double centre = std::clamp((i + 0.5) * step - 0.5, 0.0, length - 1.0);
            tap.first = static_cast<int>(std::floor(centre));
            const double right = centre - tap.first;
            tap.weights.push_back(1 - right);
            // On the last source pixel the clamp leaves right at 0, so dropping the neighbour
            // loses no weight.
            if (tap.first + 1 < length)
                tap.weights.push_back(right);
        }
    }
    return taps;
}

}  // namespace

std::vector<uint8_t> picture_scale(const std::vector<uint8_t>& pixels, int width, int height, int channels,
                                   int new_width, int new_height)
{
    const size_t c = static_cast<size_t>(channels);
    // Across first: each source row at the new width.
    const std::vector<ScaleTap> across = picture_scale_taps(width, new_width);
    // Kept as doubles so that rounding to bytes happens once, after both passes.
    std::vector<double> rows(static_cast<size_t>(height) * new_width * c, 0.0);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < new_width; x++) {
            const ScaleTap& tap = across[static_cast<size_t>(x)];
            double* out = &rows[(static_cast<size_t>(y) * new_width + x) * c];
            for (size_t k = 0; k < tap.weights.size(); k++) {
                const uint8_t* in = &pixels[(static_cast<size_t>(y) * width + tap.first + k) * c];
                for (size_t channel = 0; channel < c; channel++)
                    out[channel] += tap.weights[k] * in[channel];
            }
        }
    // Then down: each output row from the rows it covers.
    const std::vector<ScaleTap> down = picture_scale_taps(height, new_height);
    std::vector<uint8_t> scaled(static_cast<size_t>(new_width) * new_height * c);
    std::vector<double> sum(static_cast<size_t>(new_width) * c);
    for (int y = 0; y < new_height; y++) {
        const ScaleTap& tap = down[static_cast<size_t>(y)];
        std::fill(sum.begin(), sum.end(), 0.0);
        for (size_t k = 0; k < tap.weights.size(); k++) {
            const double* in = &rows[(tap.first + k) * static_cast<size_t>(new_width) * c];
            for (size_t i = 0; i < sum.size(); i++)
                sum[i] += tap.weights[k] * in[i];
        }
        uint8_t* out = &scaled[static_cast<size_t>(y) * new_width * c];
        for (size_t i = 0; i < sum.size(); i++)
            out[i] = static_cast<uint8_t>(std::clamp(std::lround(sum[i]), 0L, 255L));
    }
    return scaled;
}
