// The built music: each track the compiled manifest names is an Ogg Vorbis stream that
// decodes with the engine's Tremor decoder, stereo, at the sound card's 44100 Hz or at half
// that rate (which the player doubles), of modest length and sounding from start to end,
// each a stream of its own. Wellnote #1 has one track at each rate, so both paths run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/issue.h"
#include "support/tremor_decode.h"

namespace {

std::vector<std::string> content_tracks()
{
    Issue issue;
    char reason[256] = "";
    EXPECT_EQ(issue_load(CONTENT_DATA_DIR, &issue, reason, sizeof reason), ISSUE_READ) << reason;
    std::vector<std::string> tracks;
    for (int32_t i = 0; i < issue.track_count; ++i)
        tracks.push_back(std::string(CONTENT_DATA_DIR) + "/" + issue.tracks[i]);
    return tracks;
}

TEST(ContentMusic, EachTrackDecodesAsAStereoTrackThatPlaysThroughout)
{
    std::set<long> rates;
    for (const std::string& path : content_tracks()) {
        SCOPED_TRACE(path);
        const ReferenceTrack track = tremor_decode(path);
        ASSERT_GT(track.channels, 0) << "the track does not open";
        EXPECT_TRUE(track.rate == 44100 || track.rate == 22050) << track.rate;
        rates.insert(track.rate);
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
            EXPECT_GT(rms, 0.02) << "nearly silent in second " << start / window;
        }
    }
    EXPECT_EQ(rates, (std::set<long>{44100, 22050})) << "a track at each rate";
}

TEST(ContentMusic, EachTrackIsAStreamOfItsOwn)
{
    std::set<unsigned> serials;
    const std::vector<std::string> tracks = content_tracks();
    for (const std::string& path : tracks) {
        FILE* file = std::fopen(path.c_str(), "rb");
        unsigned char page[27] = {};
        size_t got = file ? std::fread(page, 1, sizeof page, file) : 0;
        if (file)
            std::fclose(file);
        EXPECT_EQ(got, sizeof page) << path;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(page), 4), "OggS") << path;
        serials.insert(page[14] | page[15] << 8 | page[16] << 16 | static_cast<unsigned>(page[17]) << 24);
    }
    EXPECT_EQ(serials.size(), tracks.size());
}

}  // namespace
