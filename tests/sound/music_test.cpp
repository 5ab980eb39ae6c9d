// The music player on its own: music_fill called directly, tracks made at build time from
// known sines, compared with Tremor's own decode of the same file.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "support/temp_dir.h"
#include "tremor_reference.h"

namespace {

constexpr uint8_t GUARD_BYTE = 0xCD;
constexpr size_t GUARD_BYTES = 256;

constexpr const char* TWO_TRACKS[] = {"music1.ogg", "music2.ogg"};

class Music : public ::testing::Test {
protected:
    void SetUp() override
    {
        music_close();
        music_set_tracks(TWO_TRACKS, 2);
        g_music.track = 0;
        log_clear();
        std::filesystem::create_directory("data");
    }
    void TearDown() override { music_close(); }

    // One fill of `frames` frames into a buffer with guard bytes on both sides.
    std::vector<int16_t> fill(int32_t frames)
    {
        std::vector<uint8_t> buffer(GUARD_BYTES * 2 + size_t(frames) * 4, GUARD_BYTE);
        music_fill(&control, reinterpret_cast<int16_t*>(buffer.data() + GUARD_BYTES), frames);
        for (size_t i = 0; i < GUARD_BYTES; ++i) {
            EXPECT_EQ(buffer[i], GUARD_BYTE) << "wrote before the request";
            EXPECT_EQ(buffer[buffer.size() - 1 - i], GUARD_BYTE) << "wrote past the request";
        }
        std::vector<int16_t> samples(size_t(frames) * 2);
        std::memcpy(samples.data(), buffer.data() + GUARD_BYTES, samples.size() * 2);
        return samples;
    }

    int eof_lines() const
    {
        const std::string log = read_file("log.txt");
        int count = 0;
        for (size_t at = log.find(": eof\n"); at != std::string::npos; at = log.find(": eof\n", at + 1))
            ++count;
        return count;
    }

    TempWorkDir dir;
    SoundControl control{};
};

// What the stream should hold after `fills` requests of `frames` each, from a decoded track.
std::vector<int16_t> expected_output(const ReferenceTrack& track, int fills, int32_t frames)
{
    const bool doubled = track.rate < 44100;
    std::vector<int16_t> out(size_t(fills) * frames * 2, 0);
    if (!doubled) {
        const size_t count = std::min(out.size(), track.samples.size());
        std::copy_n(track.samples.begin(), count, out.begin());
        return out;
    }
    for (size_t k = 0; 2 * k < out.size() / 2 && 2 * k + 1 < track.samples.size(); ++k) {
        out[4 * k] = out[4 * k + 2] = track.samples[2 * k];
        out[4 * k + 1] = out[4 * k + 3] = track.samples[2 * k + 1];
    }
    return out;
}

struct RateCase {
    const char* track;
    const char* expect;
};

class MusicRates : public Music, public ::testing::WithParamInterface<RateCase> {};

// 44100 and 48000 Hz pass unchanged; 22050 and 32000 Hz are doubled frame by frame; a mono
// track's consecutive samples pair up into frames.
TEST_P(MusicRates, FillsMatchTremorDecode)
{
    const ReferenceTrack reference = tremor_decode(track_path(GetParam().track));
    ASSERT_FALSE(reference.samples.empty());
    music_open(track_path(GetParam().track).c_str());
    ASSERT_TRUE(g_music.playing);
    constexpr int FILLS = 3;
    constexpr int32_t FRAMES = 8192;
    std::vector<int16_t> got;
    for (int i = 0; i < FILLS; ++i) {
        const std::vector<int16_t> half = fill(FRAMES);
        got.insert(got.end(), half.begin(), half.end());
    }
    const std::vector<int16_t> want = expected_output(reference, FILLS, FRAMES);
    ASSERT_EQ(got.size(), want.size());
    size_t first_difference = 0;
    while (first_difference < got.size() && got[first_difference] == want[first_difference])
        ++first_difference;
    EXPECT_EQ(first_difference, got.size()) << GetParam().expect << ": first differing sample "
                                            << first_difference;
}

INSTANTIATE_TEST_SUITE_P(Rates, MusicRates,
                         ::testing::Values(RateCase{"s44", "unchanged"}, RateCase{"s48", "unchanged"},
                                           RateCase{"s22", "doubled"}, RateCase{"s32", "doubled"},
                                           RateCase{"m44", "mono samples paired"}),
                         [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.track); });

// The decoded left channel is the 440 Hz sine and the right one the 880 Hz sine: samples
// come out in the stream's order and byte order.
TEST_F(Music, DecodedSignalIsTheEncodedSine)
{
    music_open(track_path("s44").c_str());
    ASSERT_TRUE(g_music.playing);
    const std::vector<int16_t> got = fill(8192);
    double error = 0;
    for (int i = 1024; i < 8192; ++i)
        for (int c = 0; c < 2; ++c) {
            const double want = 0.5 * 32768 * std::sin(2 * M_PI * 440.0 * (c + 1) * i / 44100.0);
            error += (got[2 * i + c] - want) * (got[2 * i + c] - want);
        }
    const double rms = std::sqrt(error / (2 * 7168));
    EXPECT_LT(rms, 0.02 * 16384) << "rms error " << rms;
}

// 50000 frames = 6 halves of 8192 and 848 frames: the seventh fill is 848 frames of music and
// silence, the end clears playing, the next frame switches to the second track.
TEST_F(Music, EndOfTrackMidRequestGivesSilenceThenTheOtherTrack)
{
    std::filesystem::copy_file(track_path("s44"), "data/music1.ogg");
    std::filesystem::copy_file(track_path("s22"), "data/music2.ogg");
    const ReferenceTrack first = tremor_decode("data/music1.ogg");
    const ReferenceTrack second = tremor_decode("data/music2.ogg");
    ASSERT_EQ(first.samples.size(), 50000u * 2);

    music_open("data/music1.ogg");
    for (int i = 0; i < 6; ++i) {
        fill(8192);
        ASSERT_TRUE(g_music.playing) << "fill " << i;
    }
    music_next_track();
    EXPECT_EQ(eof_lines(), 0) << "no switch while a track plays";
    const std::vector<int16_t> last = fill(8192);
    EXPECT_FALSE(g_music.playing);
    EXPECT_TRUE(std::equal(last.begin(), last.begin() + 848 * 2, first.samples.begin() + 6 * 8192 * 2));
    EXPECT_TRUE(std::all_of(last.begin() + 848 * 2, last.end(), [](int16_t s) { return s == 0; }));
    const std::vector<int16_t> after = fill(8192);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](int16_t s) { return s == 0; }));

    music_next_track();
    EXPECT_EQ(eof_lines(), 1);
    EXPECT_EQ(g_music.track, 1);
    ASSERT_TRUE(g_music.playing);
    EXPECT_EQ(fill(8192), expected_output(second, 1, 8192));
}

// A stop request silences the half and is acknowledged; the decoder is left where it was.
TEST_F(Music, StopRequestGivesSilenceAndAcknowledgement)
{
    const ReferenceTrack reference = tremor_decode(track_path("s44"));
    music_open(track_path("s44").c_str());
    control.stop_requested = 1;
    const std::vector<int16_t> stopped = fill(2048);
    EXPECT_TRUE(std::all_of(stopped.begin(), stopped.end(), [](int16_t s) { return s == 0; }));
    EXPECT_EQ(control.stop_acknowledged, 1);
    EXPECT_TRUE(g_music.playing);

    control.stop_requested = 0;
    EXPECT_EQ(fill(2048), expected_output(reference, 1, 2048));

    music_close();
    control.stop_acknowledged = 0;
    control.stop_requested = 1;
    fill(2048);
    EXPECT_EQ(control.stop_acknowledged, 1) << "acknowledged with no track as well";
}

// Both files missing: every frame logs "eof" and tries the other file; fills stay silent.
TEST_F(Music, BothTracksMissingGiveEofPerFrameAndSilence)
{
    music_open("data/music1.ogg");
    EXPECT_FALSE(g_music.playing);
    for (int frame = 1; frame <= 4; ++frame) {
        const std::vector<int16_t> half = fill(1024);
        EXPECT_TRUE(std::all_of(half.begin(), half.end(), [](int16_t s) { return s == 0; }));
        music_next_track();
        EXPECT_EQ(eof_lines(), frame);
        EXPECT_EQ(g_music.track, frame % 2);
        EXPECT_FALSE(g_music.playing);
        EXPECT_EQ(g_music.file, nullptr);
    }
}

// A file that opens but is not a track is closed again by the player, not left open.
TEST_F(Music, RefusedFileLeavesNoTrackOpen)
{
    write_file("data/music1.ogg", "not an ogg stream at all");
    music_open("data/music1.ogg");
    EXPECT_FALSE(g_music.playing);
    EXPECT_EQ(g_music.file, nullptr);
    EXPECT_EQ(g_music.info, nullptr);
}

// A FIFO or a directory in a track's place is not opened (a FIFO would wait for a
// writer): no track, and the next frame moves on to the other one.
TEST_F(Music, TrackThatIsNoRegularFileIsNotOpened)
{
    ASSERT_EQ(mkfifo("data/music1.ogg", 0644), 0);
    std::filesystem::create_directory("data/music2.ogg");
    music_open("data/music1.ogg");
    EXPECT_FALSE(g_music.playing);
    EXPECT_EQ(g_music.file, nullptr);
    music_next_track();
    EXPECT_EQ(g_music.track, 1);
    EXPECT_FALSE(g_music.playing);
    EXPECT_EQ(g_music.file, nullptr);
    EXPECT_EQ(eof_lines(), 1);
}

// Six channels do not divide a request into whole frames: the track is refused rather than
// ending after its first half, and the next track is tried.
TEST_F(Music, TrackWithMoreThanTwoChannelsIsRefused)
{
    std::filesystem::copy_file(track_path("c6"), "data/music1.ogg");
    std::filesystem::copy_file(track_path("s44"), "data/music2.ogg");
    music_open("data/music1.ogg");
    EXPECT_FALSE(g_music.playing);
    EXPECT_EQ(g_music.file, nullptr);
    const std::vector<int16_t> half = fill(8192);
    EXPECT_TRUE(std::all_of(half.begin(), half.end(), [](int16_t s) { return s == 0; }));
    music_next_track();
    EXPECT_TRUE(g_music.playing);
    EXPECT_EQ(g_music.track, 1);
}

// An odd request below 44100 Hz doubles its whole pairs and leaves the last frame silent.
TEST_F(Music, OddRequestBelowStreamRateLeavesLastFrameSilent)
{
    const ReferenceTrack reference = tremor_decode(track_path("s22"));
    music_open(track_path("s22").c_str());
    const std::vector<int16_t> got = fill(5);
    const std::vector<int16_t> want = {reference.samples[0], reference.samples[1], reference.samples[0],
                                       reference.samples[1], reference.samples[2], reference.samples[3],
                                       reference.samples[2], reference.samples[3], 0, 0};
    EXPECT_EQ(got, want);
    EXPECT_EQ(fill(2), (std::vector<int16_t>{reference.samples[4], reference.samples[5],
                                             reference.samples[4], reference.samples[5]}));
}

struct DamageCase {
    const char* name;
    void (*damage)(std::string& bytes);
    bool keeps_start;  // the first half still decodes as the intact track does
};

class MusicDamaged : public Music, public ::testing::WithParamInterface<DamageCase> {};

// Damaged files give silence or noise and end, never a write outside the request or a crash.
TEST_P(MusicDamaged, PlaysWithinTheRequestAndEnds)
{
    std::string bytes = read_file(track_path("s44"));
    const ReferenceTrack reference = tremor_decode(track_path("s44"));
    GetParam().damage(bytes);
    write_file("data/music1.ogg", bytes);
    music_open("data/music1.ogg");
    int fills = 0;
    while (g_music.playing && fills < 100) {
        const std::vector<int16_t> half = fill(4096);
        if (fills == 0 && GetParam().keeps_start) {
            EXPECT_EQ(half, expected_output(reference, 1, 4096));
        }
        ++fills;
    }
    EXPECT_LT(fills, 100) << "the damaged track never ended";
    music_next_track();
    EXPECT_EQ(eof_lines(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, MusicDamaged,
    ::testing::Values(
        DamageCase{"TruncatedMidStream", [](std::string& b) { b.resize(b.size() * 2 / 5); }, true},
        DamageCase{"TruncatedInHeaders", [](std::string& b) { b.resize(100); }, false},
        DamageCase{"Empty", [](std::string& b) { b.clear(); }, false},
        DamageCase{"FlippedBytesInAudio",
                   [](std::string& b) {
                       for (size_t i = b.size() / 3; i < b.size(); i += 97)
                           b[i] = static_cast<char>(b[i] ^ 0x5A);
                   },
                   false},
        DamageCase{"FlippedBytesInSetupHeader",
                   [](std::string& b) {
                       for (size_t i = 200; i < 3000 && i < b.size(); i += 7)
                           b[i] = static_cast<char>(b[i] ^ 0xFF);
                   },
                   false},
        DamageCase{"SecondHalfOverwrittenWithGarbage",
                   [](std::string& b) {
                       uint32_t x = 12345;
                       for (size_t i = b.size() / 2; i < b.size(); ++i) {
                           x = x * 1103515245u + 12345u;
                           b[i] = static_cast<char>(x >> 24);
                       }
                   },
                   false}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// The feeder runs the whole fill path, the decoder included, on a stack of
// SOUND_THREAD_STACK bytes: decoding on such a stack must work.
TEST_F(Music, FillsRunOnTheFeederStackSize)
{
    const ReferenceTrack reference = tremor_decode(track_path("s22"));
    music_open(track_path("s22").c_str());
    struct Job {
        SoundControl* control;
        std::vector<int16_t> out;
    } job{&control, std::vector<int16_t>(8192 * 2 * 3)};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, SOUND_THREAD_STACK), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* data) -> void* {
                      auto* job = static_cast<Job*>(data);
                      for (int i = 0; i < 3; ++i)
                          music_fill(job->control, job->out.data() + i * 8192 * 2, 8192);
                      return nullptr;
                  },
                  &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(job.out, expected_output(reference, 3, 8192));
}

// The play list goes round in its order, whatever its length; one track plays again.
TEST_F(Music, PlayListsGoRoundInTurn)
{
    const struct {
        std::vector<const char*> names;
        std::vector<int32_t> order;  // the track after each end, from the first
    } cases[] = {
        {{"a.ogg"}, {0, 0, 0}},
        {{"a.ogg", "b.ogg", "c.ogg"}, {1, 2, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.size());
        music_set_tracks(c.names.data(), int32_t(c.names.size()));
        g_music.track = 0;
        for (const int32_t expected : c.order) {
            music_next_track();
            EXPECT_EQ(g_music.track, expected);
        }
    }
}

}  // namespace
