// The sound of the real wellnote under X, captured by SDL's disk driver: the first track's
// decoded samples, the second track's after "eof", and a stream that keeps real time.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "support/stream_frames.h"
#include "support/temp_dir.h"
#include "tremor_reference.h"

namespace {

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

// No audio device: one box captioned "Harmalt Error" with the device-object text, and the
// line on stderr; once it is dismissed the program runs on without sound: no feeder, so no
// track ever ends and shutdown has no acknowledgement to wait for.
TEST(SoundE2e, NoAudioDeviceShowsOneBoxAndRunsOnWithoutSound)
{
    TempWorkDir dir;
    std::filesystem::create_directory("data");
    std::filesystem::copy_file(track_path("s44"), "data/music1.ogg");
    E2eOptions options;
    options.data_dir = dir.path() / "data";
    options.audio_driver = "no-such-driver";
    E2eRun run(options);
    ASSERT_TRUE(run.start());
    // The box blocks start-up until its OK button (the Return key's default) is pressed.
    const unsigned long box = e2e_find_top_window("Harmalt Error", 15s);
    ASSERT_NE(box, 0u) << run.describe();
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", box);
    ASSERT_EQ(e2e_command({"xdotool", "key", "--window", id, "Return"}), 0);
    EXPECT_NE(run.errors().find("DSound: DirectSoundCreate error"), std::string::npos) << run.errors();
    ASSERT_NE(run.find_window(), 0u) << run.describe();
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    EXPECT_TRUE(run.running()) << run.describe();
    ASSERT_TRUE(run.signal(SIGTERM));
    EXPECT_EQ(run.wait_exit(), 0) << run.describe();
    const std::vector<std::string> lines = run.log_texts();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "eof"), 0) << run.describe();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "temp function is working"), 0) << run.describe();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "BYE !"), 1) << run.describe();
    size_t boxes = 0;
    for (size_t at = run.errors().find("DirectSoundCreate"); at != std::string::npos;
         at = run.errors().find("DirectSoundCreate", at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 1u) << run.errors();
}

// A run in `dir` with an empty data folder and no sound device: the box comes up.
E2eOptions box_run_options(const TempWorkDir& dir)
{
    std::filesystem::create_directory(dir.path() / "data");
    E2eOptions options;
    options.data_dir = dir.path() / "data";
    options.audio_driver = "no-such-driver";
    return options;
}

// Ctrl+C or SIGTERM while the box waits for its OK: the box goes, the run ends as closing
// the window does (its log closed, no marker file left), and standard error says in
// plain words what happened and how to start without the box.
TEST(SoundE2e, ASignalWhileTheBoxIsUpEndsTheRunCleanly)
{
    for (const int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number == SIGTERM ? "SIGTERM" : "SIGINT");
        TempWorkDir dir;
        E2eRun run(box_run_options(dir));
        ASSERT_TRUE(run.start());
        ASSERT_NE(e2e_find_top_window("Harmalt Error", 15s), 0u) << run.describe();
        ASSERT_TRUE(run.signal(signal_number));
        EXPECT_EQ(run.wait_exit(3s), 0) << run.describe();
        EXPECT_EQ(e2e_find_top_window("Harmalt Error", 500ms), 0u) << "the box outlived the run";
        const std::vector<std::string> lines = run.log_texts();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "BYE !"), 1) << run.describe();
        EXPECT_FALSE(run.file_exists("mem_dynamic")) << run.describe();
        EXPECT_FALSE(run.file_exists("mem_storage")) << run.describe();
        EXPECT_NE(run.errors().find("goes on without sound"), std::string::npos) << run.errors();
        EXPECT_NE(run.errors().find("--nosound starts it silently, without the box"), std::string::npos)
            << run.errors();
    }
}

// Killed outright while the box is up, the program takes its box along: no window and no
// process of it stay behind.
TEST(SoundE2e, NoBoxOutlivesAKilledRun)
{
    TempWorkDir dir;
    E2eRun run(box_run_options(dir));
    ASSERT_TRUE(run.start());
    ASSERT_NE(e2e_find_top_window("Harmalt Error", 15s), 0u) << run.describe();
    ASSERT_TRUE(run.signal(SIGKILL));
    EXPECT_EQ(run.wait_exit(3s), 128 + SIGKILL);
    EXPECT_TRUE(e2e_wait([] { return e2e_find_top_window("Harmalt Error", 0ms) == 0; }, 2s)) << "the box outlived the run";
    EXPECT_TRUE(e2e_wait([] { return e2e_command({"pgrep", "-f", WELLNOTE_PATH}) == 1; }, 2s))
        << "a process of the run is left";
}

}  // namespace

