// The sound of the real wellnote under X, captured by SDL's disk driver: the first track's
// decoded samples, the second track's after "eof", and a stream that keeps real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "support/temp_dir.h"
#include "tremor_reference.h"

namespace {

using Frames = std::vector<uint32_t>;  // one frame: left and right 16-bit samples

Frames to_frames(const std::vector<int16_t>& samples)
{
    Frames frames(samples.size() / 2);
    std::memcpy(frames.data(), samples.data(), frames.size() * 4);
    return frames;
}

// The stream form of a decoded track: unchanged at 44100 Hz, each frame twice below.
Frames stream_frames(const ReferenceTrack& track)
{
    const Frames decoded = to_frames(track.samples);
    if (track.rate >= 44100)
        return decoded;
    Frames doubled;
    for (uint32_t frame : decoded)
        doubled.insert(doubled.end(), {frame, frame});
    return doubled;
}

size_t first_sound(const Frames& frames, size_t from)
{
    while (from < frames.size() && frames[from] == 0)
        ++from;
    return from;
}

// Where the track's sound begins in the capture at or after `from`, compared to its end:
// the capture position just past the track, or 0 when the samples differ.
size_t match_track(const Frames& capture, size_t from, const Frames& track, std::string* why)
{
    const size_t start = first_sound(capture, from);
    const size_t track_start = first_sound(track, 0);
    const size_t length = track.size() - track_start;
    if (start + length > capture.size()) {
        *why = "capture ends inside the track at frame " + std::to_string(start);
        return 0;
    }
    for (size_t i = 0; i < length; ++i)
        if (capture[start + i] != track[track_start + i]) {
            *why = "frame " + std::to_string(i) + " of the track differs (capture frame " +
                   std::to_string(start + i) + ")";
            return 0;
        }
    return start + length;
}

TEST(SoundE2e, CaptureHoldsBothTracksInTurnAtRealTime)
{
    TempWorkDir dir;
    std::filesystem::create_directory("data");
    std::filesystem::copy_file(track_path("s44"), "data/music1.ogg");
    std::filesystem::copy_file(track_path("s22"), "data/music2.ogg");
    const Frames first = stream_frames(tremor_decode("data/music1.ogg"));
    const Frames second = stream_frames(tremor_decode("data/music2.ogg"));
    ASSERT_EQ(first.size(), 50000u);
    ASSERT_EQ(second.size(), 60000u);

    E2eOptions options;
    options.data_dir = dir.path() / "data";
    options.audio_driver = "disk";
    E2eRun run(options);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.start());
    ASSERT_NE(run.find_window(), 0u) << run.describe();
    std::this_thread::sleep_until(started + std::chrono::milliseconds(5000));
    ASSERT_TRUE(run.close_window());
    EXPECT_EQ(run.wait_exit(), 0) << run.describe();
    const double wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const std::string bytes = read_file(run.audio_file());
    ASSERT_EQ(bytes.size() % 4, 0u);
    Frames capture(bytes.size() / 4);
    std::memcpy(capture.data(), bytes.data(), bytes.size());

    // The device runs from soon after the start to shutdown: nearly the whole run, never more.
    const double sound_seconds = double(bytes.size()) / 176400;
    EXPECT_GT(sound_seconds, 0.8 * wall_seconds) << bytes.size() << " bytes in " << wall_seconds << " s";
    EXPECT_LT(sound_seconds, 1.02 * wall_seconds) << bytes.size() << " bytes in " << wall_seconds << " s";

    std::string why;
    const size_t after_first = match_track(capture, 0, first, &why);
    ASSERT_NE(after_first, 0u) << "first track: " << why << "\n" << run.describe();
    const size_t after_second = match_track(capture, after_first, second, &why);
    ASSERT_NE(after_second, 0u) << "second track: " << why << "\n" << run.describe();
    EXPECT_GT(first_sound(capture, after_first), after_first) << "silence between the tracks";
    const size_t again = first_sound(capture, after_second);
    ASSERT_LT(again + 1000, capture.size()) << "the first track plays again";
    EXPECT_TRUE(std::equal(capture.begin() + again, capture.begin() + again + 1000,
                           first.begin() + first_sound(first, 0)));

    int eofs = 0;
    for (const std::string& line : run.log_texts())
        eofs += line == "eof";
    EXPECT_GE(eofs, 2) << run.describe();
}

}  // namespace
