// The SDL2 back end on SDL's disk driver: the ring plays looping from its start, the two
// events alternate as the cursor reaches B/2 and 0, and halves that are not refilled are
// counted as underruns, which close reports. On the dummy driver: the geometries it
// refuses, and at which step.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "sound/audio.h"
#include "sound/audio_sdl.h"
#include "support/temp_dir.h"

namespace {

constexpr uint32_t RING_BYTES = 16384;
constexpr uint32_t RING_FRAMES = RING_BYTES / 4;
constexpr AudioFormat STREAM_FORMAT = {1, 2, 44100, 176400, 4, 16, 0};
constexpr AudioGeometry RING_GEOMETRY = {STREAM_FORMAT, RING_BYTES, {{0, 0}, {RING_BYTES / 2, 1}}};

// Filled by the writers and the feeder of the test below.
uint32_t written_bytes;
std::vector<int> events_seen;
std::atomic<bool> feeder_done{false};

void write_frame_numbers(void* piece, uint32_t bytes)
{
    written_bytes = bytes;
    auto* frames = static_cast<uint32_t*>(piece);
    for (uint32_t i = 0; i < bytes / 4; ++i)
        frames[i] = i + 1;
}

void note_the_writer(void*, uint32_t bytes) { written_bytes = bytes; }

void feeder_waits_six_times()
{
    for (int i = 0; i < 6; ++i)
        events_seen.push_back(audio_default_backend()->wait());
    feeder_done = true;
}

TEST(AudioSdl, RingLoopsAndEventsAlternate)
{
    TempWorkDir dir;
    const std::string capture = (dir.path() / "capture.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);

    const AudioBackEnd& audio = *audio_default_backend();
    ASSERT_EQ(audio.open(&RING_GEOMETRY), AUDIO_OPENED);

    ASSERT_TRUE(audio.write(0, RING_BYTES, write_frame_numbers));
    EXPECT_EQ(written_bytes, RING_BYTES) << "the whole range comes in one piece";
    written_bytes = 0;
    EXPECT_FALSE(audio.write(RING_BYTES / 2, RING_BYTES, note_the_writer)) << "a range past the ring's end";
    EXPECT_FALSE(audio.write(RING_BYTES, 4, note_the_writer)) << "a range after the ring";
    EXPECT_EQ(written_bytes, 0u) << "a refused range reaches no writer";

    const uint32_t underruns_before = audio_sdl_underruns();
    events_seen.clear();
    feeder_done = false;
    ASSERT_TRUE(audio.start(feeder_waits_six_times, 64 * 1024));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!feeder_done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(feeder_done) << "no six notifications within 20 s";
    EXPECT_EQ(events_seen, (std::vector<int>{1, 0, 1, 0, 1, 0}));
    // Only the first pass plays halves that were written; every later entry is stale.
    EXPECT_GE(audio_sdl_underruns() - underruns_before, 5u);
    testing::internal::CaptureStderr();
    audio.close();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "SOUND: " + std::to_string(audio_sdl_underruns()) +
                        " underruns (halves played before they were refilled)\n")
        << "close reports the stream's underruns";
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    const std::string bytes = read_file(capture);
    std::vector<uint32_t> played(bytes.size() / 4);
    std::memcpy(played.data(), bytes.data(), played.size() * 4);
    size_t start = 0;
    while (start < played.size() && played[start] == 0)
        ++start;
    ASSERT_GE(played.size() - start, size_t(3) * RING_FRAMES) << "three passes of the ring were played";
    EXPECT_EQ(played[start], 1u) << "play starts at the ring's start";
    size_t first_difference = start;
    while (first_difference < played.size() && played[first_difference] == (first_difference - start) % RING_FRAMES + 1)
        ++first_difference;
    EXPECT_EQ(first_difference, played.size()) << "the ring repeats frame for frame";
}

struct RefusalCase {
    const char* why;
    AudioGeometry geometry;
    AudioOpenResult result;
};

constexpr AudioFormat MONO_FORMAT = {1, 1, 44100, 88200, 2, 16, 0};

// A buffer SDL cannot play is refused at the secondary-buffer step, a table the ring
// cannot hold at the positions; only the latter has made a buffer for close to release.
TEST(AudioSdl, RefusedGeometriesNameTheirStep)
{
    const RefusalCase cases[] = {
        {"not whole frames", {STREAM_FORMAT, RING_BYTES + 2, {{0, 0}, {RING_BYTES / 2 + 1, 1}}},
         AUDIO_FAIL_SECONDARY_BUFFER},
        {"no length", {STREAM_FORMAT, 0, {{0, 0}, {0, 1}}}, AUDIO_FAIL_SECONDARY_BUFFER},
        {"one channel", {MONO_FORMAT, RING_BYTES, {{0, 0}, {RING_BYTES / 2, 1}}}, AUDIO_FAIL_SECONDARY_BUFFER},
        {"offset past the ring", {STREAM_FORMAT, RING_BYTES, {{0, 0}, {RING_BYTES, 1}}}, AUDIO_FAIL_NOTIFY_POSITIONS},
        {"no such event", {STREAM_FORMAT, RING_BYTES, {{0, 0}, {RING_BYTES / 2, 2}}}, AUDIO_FAIL_NOTIFY_POSITIONS},
    };
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const AudioBackEnd& audio = *audio_default_backend();
    for (const RefusalCase& c : cases) {
        EXPECT_EQ(audio.open(&c.geometry), c.result) << c.why;
        if (audio_buffer_made(c.result)) {
            testing::internal::CaptureStderr();
            audio.close();
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a stream that never played has no underrun to report";
        } else {
            // The device of a refused open stays for the process's end; SDL's audio is
            // ended here so that the next case starts afresh.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
