// The starter's picture and recording; see new_media.h. Both are made from fixed numbers,
// so every new issue starts with the same bytes.
#include "tools/new_media.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "noise.h"
#include "png_out.h"
#include "tools/output.h"
#include "wav_out.h"

namespace fs = std::filesystem;

namespace {

constexpr int NEW_PICTURE_WIDTH = 320;
constexpr int NEW_PICTURE_HEIGHT = 200;
constexpr int NEW_HORIZON = 112;
constexpr int NEW_SOUND_RATE = 22050;  // a recording the builder keeps at its rate
constexpr double NEW_SOUND_SECONDS = 12;

void new_mix(uint8_t* pixel, const float colour[3], double amount)
{
    for (int c = 0; c < 3; c++)
        pixel[c] = static_cast<uint8_t>(std::clamp(std::lround(pixel[c] + (colour[c] - pixel[c]) * amount), 0L, 255L));
}

// A dusk sky over the sea with the sun low at the horizon, its glitter on the waves, and
// the posts of a pier in front.
std::vector<uint8_t> new_picture()
{
    const Ramp sky{{0, 0.6, 1}, {{20, 30, 80}, {150, 80, 110}, {236, 150, 96}}};
    const Ramp sea{{0, 0.5, 1}, {{8, 28, 52}, {24, 70, 104}, {70, 120, 150}}};
    const NoiseField waves{NEW_PICTURE_WIDTH, NEW_PICTURE_HEIGHT, 16, 24, 3, 0.5, 7};
    const float sun[3] = {255, 220, 150};
    const float post[3] = {14, 12, 18};
    std::vector<uint8_t> rgb(size_t(NEW_PICTURE_WIDTH) * NEW_PICTURE_HEIGHT * 3);
    for (int y = 0; y < NEW_PICTURE_HEIGHT; y++)
        for (int x = 0; x < NEW_PICTURE_WIDTH; x++) {
            uint8_t* pixel = &rgb[(size_t(y) * NEW_PICTURE_WIDTH + x) * 3];
            float colour[3];
            const double dx = x - 220.0;
            if (y < NEW_HORIZON) {
                ramp_colour(sky, double(y) / NEW_HORIZON, colour);
                std::copy(colour, colour + 3, pixel);
                const double distance = std::hypot(dx, y - 100.0);
                new_mix(pixel, sun, distance < 18 ? 1.0 : std::exp(-(distance - 18) / 30) * 0.6);
            } else {
                const double wave = noise_at(waves, x, y);
                ramp_colour(sea, wave * 0.6 + 0.4 * (1 - double(y - NEW_HORIZON) / (NEW_PICTURE_HEIGHT - NEW_HORIZON)),
                            colour);
                std::copy(colour, colour + 3, pixel);
                const double glitter = std::exp(-dx * dx / 600.0) * std::pow(wave, 4) * 2.5;
                new_mix(pixel, sun, std::min(glitter, 1.0));
            }
            const bool deck = y >= 150 && y < 156 && x < 150;
            const bool posts = y >= 150 && x < 150 && x % 30 < 5;
            if (deck || posts)
                new_mix(pixel, post, 1.0);
        }
    return rgb;
}

// Surf that swells and falls every six seconds under four bells, each a few inharmonic
// partials fading away.
std::vector<float> new_sound()
{
    const size_t frames = size_t(NEW_SOUND_SECONDS * NEW_SOUND_RATE);
    std::vector<float> samples(frames);
    const double bells[4] = {659.26, 783.99, 1046.50, 987.77};
    const double partials[3][2] = {{1.0, 0.35}, {2.76, 0.12}, {5.40, 0.05}};
    uint32_t state = 1;
    double surf = 0;
    for (size_t n = 0; n < frames; n++) {
        const double t = double(n) / NEW_SOUND_RATE;
        state = state * 1664525u + 1013904223u;
        surf += (double(state >> 8) / double(1 << 24) * 2 - 1 - surf) * 0.06;
        double value = surf * (0.55 + 0.45 * std::sin(2 * M_PI * t / 6)) * 0.9;
        for (int b = 0; b < 4; b++) {
            const double since = t - (0.5 + 3 * b);
            if (since < 0)
                continue;
            for (const auto& partial : partials)
                value += partial[1] * std::exp(-since * 1.2 * partial[0]) *
                         std::sin(2 * M_PI * bells[b] * partial[0] * since);
        }
        const double fade = std::min({1.0, t / 0.5, (NEW_SOUND_SECONDS - t) / 1.5});
        samples[n] = static_cast<float>(std::clamp(value * fade, -1.0, 1.0));
    }
    return samples;
}

// Writes one file with `write`, which gives a writer's reason or "".
template <typename Write>
bool new_media_file(const fs::path& path, Write write)
{
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    ToolOutput out;
    if (error || !tool_output_open(out, "new", path.c_str(), {}))
        return false;
    const std::string reason = write(out.file);
    if (!reason.empty())
        std::fprintf(stderr, "ombrel new: %s: %s\n", path.c_str(), reason.c_str());
    return tool_output_close(out, "new", reason.empty(), !reason.empty());
}

}  // namespace

bool new_media_write(const fs::path& folder)
{
    return new_media_file(folder / "pictures" / "harbour.png",
                          [](FILE* file) -> std::string {
                              const std::vector<uint8_t> rgb = new_picture();
                              const std::string png = png_encode(NEW_PICTURE_WIDTH, NEW_PICTURE_HEIGHT, 3, rgb.data());
                              if (png.empty())
                                  return "the picture cannot be compressed";
                              return std::fwrite(png.data(), 1, png.size(), file) == png.size() ? ""
                                                                                                : "cannot write the file";
                          }) &&
           new_media_file(folder / "recordings" / "harbour.wav",
                          [](FILE* file) { return wav_out(file, NEW_SOUND_RATE, 1, new_sound()); });
}
