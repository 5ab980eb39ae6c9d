// The sound stream over the test back end: the test moves the play position by hand and the
// real feeder thread answers each notification.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "audio_fake.h"
#include "core/log.h"
#include "core/message_box.h"
#include "core/prop.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "support/temp_dir.h"
#include "tremor_reference.h"

namespace {

// The texts of the message boxes shown since the test began.
std::vector<std::string> boxes;
void record_box(const char*, const char* text) { boxes.push_back(text); }

class Stream : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_reset();
        boxes.clear();
        message_box_set(record_box);
        sound_set_backend(&FAKE_BACKEND);
        g_sound_control.stop_requested = 0;
        g_sound_control.stop_acknowledged = 0;
        music_close();
        g_music.track = 0;
        log_clear();
    }
    void TearDown() override
    {
        close_while_playing();
        music_close();
        sound_set_backend(nullptr);
        message_box_set(nullptr);
    }

    void open(const char* properties)
    {
        if (properties)
            write_file("prop_config", properties);
        prop_read("prop_config");
        sound_open();
        sound_start();
    }

    uint32_t half() const { return g_fake.geometry.buffer_bytes / 2; }

    // Runs `action` on the main thread while the device keeps playing, one half a millisecond.
    template <typename Action>
    void while_playing(Action action)
    {
        std::atomic<bool> done{false};
        std::thread device([&] {
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (!g_fake.ring.empty())
                    fake_advance(half());
            }
        });
        action();
        done = true;
        device.join();
    }
    void close_while_playing() { while_playing(sound_close); }

    bool ring_is(uint32_t start, uint32_t end, uint8_t byte) const
    {
        for (uint32_t i = start; i < end; ++i)
            if (g_fake.ring[i] != byte)
                return false;
        return true;
    }

    int log_count(const std::string& line) const
    {
        const std::string log = read_file("log.txt");
        int count = 0;
        for (size_t at = log.find(": " + line + "\n"); at != std::string::npos;
             at = log.find(": " + line + "\n", at + 1))
            ++count;
        return count;
    }

    TempWorkDir dir;
};

struct GeometryCase {
    const char* properties;  // null: no property file
    uint32_t bytes;
    uint32_t frames_per_fill;
};

class StreamGeometry : public Stream, public ::testing::WithParamInterface<GeometryCase> {};

// Event 1 (position at B/2) refills [0, B/2), event 0 (position back at 0) refills [B/2, B),
// each fill writes B/8 frames of the track in order, and the other half is left alone.
TEST_P(StreamGeometry, NotificationsRefillTheHalfJustPlayed)
{
    std::filesystem::create_directory("data");
    std::filesystem::copy_file(track_path("s44"), "data/music1.ogg");
    const ReferenceTrack reference = tremor_decode("data/music1.ogg");
    open(GetParam().properties);
    music_open("data/music1.ogg");

    const uint32_t bytes = GetParam().bytes;
    ASSERT_EQ(g_fake.geometry.buffer_bytes, bytes);
    ASSERT_EQ(g_fake.ring.size(), bytes);
    const AudioNotification* table = g_fake.geometry.notifications;
    EXPECT_EQ(table[0].offset, 0u);
    EXPECT_EQ(table[0].event, 0);
    EXPECT_EQ(table[1].offset, bytes / 2);
    EXPECT_EQ(table[1].event, 1);
    const AudioFormat& format = g_fake.geometry.format;
    EXPECT_EQ(format.format_tag, 1);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.frames_per_second, 44100u);
    EXPECT_EQ(format.bytes_per_second, 176400u);
    EXPECT_EQ(format.block_align, 4);
    EXPECT_EQ(format.bits_per_sample, 16);
    EXPECT_EQ(format.extra_size, 0);
    EXPECT_TRUE(g_fake.playing);
    EXPECT_TRUE(g_fake.thread_started);
    EXPECT_GE(g_fake.stack_bytes, 64u * 1024);
    EXPECT_EQ(g_fake.calls, (std::vector<std::string>{"open", "start"}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(ring_is(0, bytes, 0xEE)) << "nothing is written before the first notification";

    const uint32_t frames = GetParam().frames_per_fill;
    const auto* music = reinterpret_cast<const uint8_t*>(reference.samples.data());
    fake_advance(bytes / 2);
    ASSERT_TRUE(fake_wait_fills(1));
    ASSERT_EQ(g_fake.locks.size(), 1u);
    EXPECT_EQ(g_fake.locks[0].offset, 0u);
    EXPECT_EQ(g_fake.locks[0].bytes, bytes / 2);
    EXPECT_EQ(std::memcmp(g_fake.ring.data(), music, frames * 4), 0);
    EXPECT_TRUE(ring_is(bytes / 2, bytes, 0xEE));

    fake_advance(bytes / 2);
    ASSERT_TRUE(fake_wait_fills(2));
    ASSERT_EQ(g_fake.locks.size(), 2u);
    EXPECT_EQ(g_fake.locks[1].offset, bytes / 2);
    EXPECT_EQ(g_fake.locks[1].bytes, bytes / 2);
    EXPECT_EQ(std::memcmp(g_fake.ring.data() + bytes / 2, music + frames * 4, frames * 4), 0);

    fake_advance(bytes / 2);
    ASSERT_TRUE(fake_wait_fills(3));
    EXPECT_EQ(g_fake.locks[2].offset, 0u);
    EXPECT_EQ(std::memcmp(g_fake.ring.data(), music + 2 * frames * 4, frames * 4), 0);
}

INSTANTIATE_TEST_SUITE_P(Buffer, StreamGeometry,
                         ::testing::Values(GeometryCase{nullptr, 65536, 8192},
                                           GeometryCase{"buffer 4096\n", 16384, 2048},
                                           GeometryCase{"buffer 4098\n", 16400, 2050}),
                         [](const ::testing::TestParamInfo<GeometryCase>& info) {
                             return "Bytes" + std::to_string(info.param.bytes);
                         });

// "buffer" counts frames; values are taken into [SOUND_MIN_FRAMES, SOUND_MAX_FRAMES] and
// rounded up to a multiple of 4 frames. The largest buffer holds two halves of a second.
TEST(SoundBufferBytes, ClampsAndRoundsTheProperty)
{
    const struct {
        int32_t property;
        uint32_t bytes;
    } cases[] = {
        {-1, 65536},    {4096, 16384},  {4097, 16400},         {4099, 16400},
        {4100, 16400},  {0, 1024},      {1, 1024},             {255, 1024},
        {256, 1024},    {257, 1040},    {88199, 352800},       {88200, 352800},
        {88201, 352800}, {67108860, 352800}, {0x03FFFFFD, 352800}, {INT32_MAX, 352800},
    };
    EXPECT_EQ(SOUND_MAX_FRAMES / 2, 44100) << "a second a half";
    for (const auto& c : cases) {
        const uint32_t bytes = sound_buffer_bytes(c.property);
        EXPECT_EQ(bytes, c.bytes) << "buffer " << c.property;
        EXPECT_EQ(bytes % 16, 0u) << "halves of an even frame count";
    }
}

TEST_F(Stream, BufferLargerThanAnyCardWantsIsTakenAsTheLargest)
{
    open("buffer 2000000000\n");
    EXPECT_EQ(g_fake.geometry.buffer_bytes, uint32_t(SOUND_MAX_FRAMES) * SOUND_BYTES_PER_FRAME);
    EXPECT_EQ(g_fake.geometry.notifications[1].offset, uint32_t(SOUND_MAX_FRAMES) * SOUND_BYTES_PER_FRAME / 2);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(g_fake.thread_started);
}

struct FailureCase {
    AudioOpenResult step;
    const char* text;
    bool stream_exists;  // the buffer was made: the stream is created but not fed
};

class StreamFailure : public Stream, public ::testing::WithParamInterface<FailureCase> {};

// One box with the step's text; no play, no feeder; shutdown does not wait and closes the
// back end only when the buffer was made.
TEST_P(StreamFailure, ShowsOneBoxAndRunsOnWithoutSound)
{
    const FailureCase& c = GetParam();
    g_fake.fail_at = c.step;
    g_sound_control.stop_requested = 1;
    open(nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{c.text});
    EXPECT_FALSE(g_fake.playing);
    EXPECT_FALSE(g_fake.thread_started);
    EXPECT_EQ(g_fake.calls, std::vector<std::string>{"open"});
    EXPECT_EQ(g_sound_control.stop_requested, c.stream_exists ? 0 : 1) << "sound_start acts only on a stream";

    sound_close();
    const std::vector<std::string> closed = {"open", "stop", "close"};
    EXPECT_EQ(g_fake.calls, c.stream_exists ? closed : std::vector<std::string>{"open"});
    EXPECT_EQ(log_count("temp function is working"), 0);
    EXPECT_EQ(read_file("log.txt"), "") << "set-up and a close without a feeder log nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StreamFailure,
    ::testing::Values(FailureCase{AUDIO_FAIL_DEVICE, "DSound: DirectSoundCreate error", false},
                      FailureCase{AUDIO_FAIL_COOPERATIVE_LEVEL, "DSound: SetCooperativeLevel error", false},
                      FailureCase{AUDIO_FAIL_PRIMARY_BUFFER, "DSound: CreateSoundBuffer error", false},
                      FailureCase{AUDIO_FAIL_SECONDARY_BUFFER, "DSound: Create secondary buffer error", false},
                      FailureCase{AUDIO_FAIL_EVENTS, "DSound: Create event error", true},
                      FailureCase{AUDIO_FAIL_NOTIFY_INTERFACE, "DSound: QueryInterface error", true},
                      FailureCase{AUDIO_FAIL_NOTIFY_POSITIONS, "DSound: SetNotificationPositions error", true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return "Step" + std::to_string(info.param.step); });

// A silent start (--nosound) never asks the back end for a device and shows no box; the
// run goes on as without a device, and the next start is heard again.
TEST_F(Stream, SilentStartOpensNothingAndShowsNoBox)
{
    g_fake.fail_at = AUDIO_FAIL_DEVICE;
    g_sound_control.stop_requested = 1;
    sound_set_silent(true);
    open(nullptr);
    sound_set_silent(false);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(g_fake.calls.empty());
    EXPECT_EQ(g_sound_control.stop_requested, 1) << "sound_start acts only on a stream";
    sound_close();
    EXPECT_TRUE(g_fake.calls.empty());

    g_fake.fail_at = AUDIO_OPENED;
    open(nullptr);
    EXPECT_EQ(g_fake.calls, (std::vector<std::string>{"open", "start"}));
}

// The acknowledgement comes from the next notification's fill, which is silent although a
// track plays; the decoder is not touched until the stream is started again. The spin line
// is written once: the counter is never reset.
TEST_F(Stream, StopRequestGivesSilentHalfAndAcknowledgement)
{
    const ReferenceTrack reference = tremor_decode(track_path("s44"));
    const auto* music = reinterpret_cast<const uint8_t*>(reference.samples.data());
    open(nullptr);
    music_open(track_path("s44").c_str());
    fake_advance(half());
    ASSERT_TRUE(fake_wait_fills(1));

    // The counter is never reset, so the line comes only if this wait passes its 65000th
    // check.
    const uint32_t checks_before = sound_spin_count();
    std::thread device([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        fake_advance(half());
    });
    sound_stop();
    const uint32_t checks_after = sound_spin_count();
    EXPECT_GT(checks_after, checks_before + 1) << "the handshake checks until the acknowledgement comes";
    device.join();
    EXPECT_EQ(g_sound_control.stop_acknowledged, 1);
    ASSERT_TRUE(fake_wait_fills(2));
    EXPECT_TRUE(ring_is(half(), 2 * half(), 0)) << "the acknowledging half is silent";
    // The line is in this test's log once when the counter passed 65000 here, else not.
    const auto line_due = [&] { return checks_before < SOUND_SPIN_NOTE && sound_spin_count() >= SOUND_SPIN_NOTE ? 1 : 0; };
    EXPECT_EQ(log_count("temp function is working"), line_due());
    EXPECT_TRUE(g_music.playing);

    while_playing(sound_stop);
    EXPECT_EQ(log_count("temp function is working"), line_due()) << "the line is written at exactly 65000 only";

    ASSERT_TRUE(fake_wait_idle());
    sound_start();
    const uint32_t next = g_fake.position == 0 ? 0 : half();
    fake_advance(half());
    ASSERT_TRUE(fake_wait_idle());
    EXPECT_EQ(std::memcmp(g_fake.ring.data() + next, music + half(), half()), 0)
        << "the track goes on where the stop left it";
}

// A device that stops delivering notifications: the handshake gives up after a bounded
// wait, logs it, and shutdown completes. The wait sleeps a millisecond at each check once
// it has yielded SOUND_SPIN_NOTE times, so the whole bound (four halves and a tenth of a
// second, 843 ms) takes at most that many checks and one per millisecond more.
TEST_F(Stream, CloseCompletesWhenTheDeviceGoesQuiet)
{
    open(nullptr);
    music_open(track_path("s44").c_str());
    const uint32_t checks_before = sound_spin_count();
    sound_close();
    const uint32_t yields = checks_before < SOUND_SPIN_NOTE ? SOUND_SPIN_NOTE - checks_before : 0;
    EXPECT_LE(sound_spin_count() - checks_before, yields + 900) << "the wait does not spin";
    EXPECT_EQ(g_sound_control.stop_requested, 1);
    EXPECT_EQ(g_sound_control.stop_acknowledged, 0);
    EXPECT_EQ(log_count("SOUND: stop not acknowledged, going on"), 1);
    EXPECT_EQ(g_fake.calls, (std::vector<std::string>{"open", "start", "stop", "close"}));

    fake_advance(half());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_fake.fills, 0) << "nothing touches the released stream";
}

// A back end without a stop entry: close follows the handshake straight away.
TEST_F(Stream, EmptyStopEntryLeavesEndingPlayToClose)
{
    sound_set_backend(&FAKE_BACKEND_REQUIRED);
    open(nullptr);
    close_while_playing();
    EXPECT_EQ(g_sound_control.stop_acknowledged, 1);
    EXPECT_EQ(g_fake.calls, (std::vector<std::string>{"open", "start", "close"}));
}

// A wake-up that is not one of the two events fills nothing, and loses no event.
TEST_F(Stream, OtherWakeUpsAreIgnored)
{
    open(nullptr);
    fake_wake_other();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(g_fake.fills, 0);
    fake_advance(half());
    ASSERT_TRUE(fake_wait_fills(1));
    EXPECT_EQ(g_fake.locks.at(0).offset, 0u);
}

// A lock that fails gives the fill routine nothing, and a pending stop is still acknowledged.
TEST_F(Stream, FailedLockFillsNothingAndStillAcknowledges)
{
    open(nullptr);
    g_fake.fail_lock = true;
    while_playing(sound_stop);
    EXPECT_EQ(g_sound_control.stop_acknowledged, 1);
    EXPECT_EQ(g_fake.fills, 0);
    EXPECT_TRUE(ring_is(0, g_fake.geometry.buffer_bytes, 0xEE));
    EXPECT_EQ(log_count("SOUND: stop not acknowledged, going on"), 0);
}

// With no feeder thread nothing would acknowledge: the stop returns at once.
TEST_F(Stream, StopWithoutFeederReturnsAtOnce)
{
    g_fake.fail_thread = true;
    open(nullptr);
    EXPECT_TRUE(g_fake.playing);
    sound_stop();
    EXPECT_EQ(g_sound_control.stop_requested, 1);
    EXPECT_EQ(read_file("log.txt"), "");
}

}  // namespace
