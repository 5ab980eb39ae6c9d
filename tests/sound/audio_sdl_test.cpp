// The SDL2 back end on SDL's disk driver: the ring plays looping from its start, the two
// events alternate as the cursor reaches B/2 and 0, and halves that are not refilled are
// counted as underruns.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "sound/audio.h"
#include "sound/audio_sdl.h"
#include "support/temp_dir.h"

namespace {

constexpr uint32_t RING_BYTES = 16384;
constexpr uint32_t RING_FRAMES = RING_BYTES / 4;
constexpr AudioFormat STREAM_FORMAT = {1, 2, 44100, 176400, 4, 16, 0};

TEST(AudioSdl, RingLoopsAndEventsAlternate)
{
    TempWorkDir dir;
    const std::string capture = (dir.path() / "capture.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    // A back end that stops signalling would block wait() for ever.
    static std::atomic<int> started{0};
    static std::atomic<int> finished{0};
    const int run = ++started;
    std::thread([run] {
        std::this_thread::sleep_for(std::chrono::seconds(20));
        if (finished < run) {
            std::fprintf(stderr, "no notification within 20 s\n");
            std::abort();
        }
    }).detach();

    const AudioBackEnd& audio = *audio_default_backend();
    ASSERT_TRUE(audio.create_device(RING_BYTES));
    ASSERT_TRUE(audio.set_priority_level());
    ASSERT_TRUE(audio.create_primary());
    audio.set_primary_format(&STREAM_FORMAT);
    EXPECT_FALSE(audio.create_buffer(&STREAM_FORMAT, RING_BYTES + 2)) << "not whole frames";
    ASSERT_TRUE(audio.create_buffer(&STREAM_FORMAT, RING_BYTES));
    ASSERT_TRUE(audio.create_events());
    ASSERT_TRUE(audio.get_notify());
    const AudioNotification bad[2] = {{0, 0}, {RING_BYTES, 1}};
    EXPECT_FALSE(audio.set_notifications(bad, 2)) << "offset past the ring";
    const AudioNotification table[2] = {{0, 0}, {RING_BYTES / 2, 1}};
    ASSERT_TRUE(audio.set_notifications(table, 2));

    AudioLock whole{};
    ASSERT_TRUE(audio.lock(0, RING_BYTES, &whole));
    ASSERT_EQ(whole.first_bytes, RING_BYTES);
    EXPECT_EQ(whole.second_bytes, 0u);
    auto* frames = static_cast<uint32_t*>(whole.first);
    for (uint32_t i = 0; i < RING_FRAMES; ++i)
        frames[i] = i + 1;
    audio.unlock(&whole);

    AudioLock wrapped{};
    ASSERT_TRUE(audio.lock(RING_BYTES / 2, RING_BYTES, &wrapped));
    EXPECT_EQ(wrapped.first, static_cast<uint8_t*>(whole.first) + RING_BYTES / 2);
    EXPECT_EQ(wrapped.first_bytes, RING_BYTES / 2);
    EXPECT_EQ(wrapped.second, whole.first);
    EXPECT_EQ(wrapped.second_bytes, RING_BYTES / 2);
    AudioLock refused{};
    EXPECT_FALSE(audio.lock(RING_BYTES, 4, &refused));

    const uint32_t underruns_before = audio_sdl_underruns();
    audio.play_looping();
    std::vector<int> events;
    for (int i = 0; i < 6; ++i)
        events.push_back(audio.wait());
    EXPECT_EQ(events, (std::vector<int>{1, 0, 1, 0, 1, 0}));
    // Only the first pass plays halves that were written; every later entry is stale.
    EXPECT_GE(audio_sdl_underruns() - underruns_before, 5u);
    audio.release_device();
    finished = run;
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

}  // namespace
