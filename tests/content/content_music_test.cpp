// The built music: two Ogg Vorbis tracks that decode with the engine's Tremor decoder,
// stereo, the first at the sound card's 44100 Hz and the second at half that rate (so
// that the player's doubling runs), each of modest length and sounding from start to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "support/tremor_decode.h"

namespace {

struct Expected {
    const char* file;
    long rate;
};

void PrintTo(const Expected& expected, std::ostream* out)
{
    *out << expected.file;
}

class ContentMusic : public testing::TestWithParam<Expected> {};

TEST_P(ContentMusic, DecodesAsAStereoTrackThatPlaysThroughout)
{
    const Expected& expected = GetParam();
    const ReferenceTrack track = tremor_decode(std::string(CONTENT_DATA_DIR) + "/" + expected.file);
    ASSERT_GT(track.channels, 0) << expected.file << " does not open";
    EXPECT_EQ(track.rate, expected.rate);
    ASSERT_EQ(track.channels, 2);
    size_t frames = track.samples.size() / 2;
    double seconds = double(frames) / track.rate;
    EXPECT_GE(seconds, 40.0);
    EXPECT_LE(seconds, 90.0);

    int peak = 0;
    size_t clipped = 0;
    double side = 0, total = 0;
    for (size_t n = 0; n < frames; n++) {
        int left = track.samples[2 * n], right = track.samples[2 * n + 1];
        peak = std::max({peak, std::abs(left), std::abs(right)});
        clipped += (std::abs(left) >= 32767) + (std::abs(right) >= 32767);
        side += std::abs(left - right);
        total += std::abs(left) + std::abs(right);
    }
    EXPECT_GT(peak, 16000) << "the track is scaled to a good level";
    EXPECT_LT(clipped, frames / 5000) << "the track hardly clips";
    EXPECT_GT(side / total, 0.05) << "left and right differ: the voices are panned";

    // Every second sounds, up to the fade at the end: no silent gaps in the arrangement.
    size_t window = static_cast<size_t>(track.rate);
    for (size_t start = 0; start + 4 * window < frames; start += window) {
        double energy = 0;
        for (size_t n = start; n < start + window; n++)
            energy += double(track.samples[2 * n]) * track.samples[2 * n] +
                      double(track.samples[2 * n + 1]) * track.samples[2 * n + 1];
        double rms = std::sqrt(energy / (2.0 * window)) / 32768.0;
        EXPECT_GT(rms, 0.02) << expected.file << " is nearly silent in second " << start / window;
    }
}

INSTANTIATE_TEST_SUITE_P(Tracks, ContentMusic,
                         testing::Values(Expected{"music1.ogg", 44100}, Expected{"music2.ogg", 22050}),
                         [](const testing::TestParamInfo<Expected>& info) {
                             return std::string(info.param.file).substr(0, 6);
                         });

TEST(ContentMusicStreams, TheTwoTracksAreDifferentStreams)
{
    std::string first = std::string(CONTENT_DATA_DIR) + "/music1.ogg";
    std::string second = std::string(CONTENT_DATA_DIR) + "/music2.ogg";
    auto serial = [](const std::string& path) {
        FILE* file = std::fopen(path.c_str(), "rb");
        unsigned char page[27] = {};
        size_t got = file ? std::fread(page, 1, sizeof page, file) : 0;
        if (file)
            std::fclose(file);
        EXPECT_EQ(got, sizeof page);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(page), 4), "OggS");
        return page[14] | page[15] << 8 | page[16] << 16 | static_cast<unsigned>(page[17]) << 24;
    };
    EXPECT_NE(serial(first), serial(second));
}

}  // namespace
