// The software ring of the SDL and web back ends under the real stream, for each kind of
// buffer the "buffer" property gives: a device that plays on from notification to
// notification gets, at each, a refill of exactly the stretch it has just played, which
// the ring then counts as fresh, so it never enters a stale region; one refill left out is
// one underrun, which close reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/prop.h"
#include "sound/audio_ring.h"
#include "sound/music.h"
#include "sound/sound.h"
#include "support/temp_dir.h"

namespace {

AudioRing ring;
std::vector<AudioRegion> writes;
std::vector<int> reached;

AudioOpenResult ring_open(const AudioGeometry* geometry)
{
    if (!audio_ring_make(&ring, geometry->format, geometry->buffer_bytes))
        return AUDIO_FAIL_SECONDARY_BUFFER;
    return audio_ring_set_notifications(&ring, geometry->notifications) ? AUDIO_OPENED : AUDIO_FAIL_NOTIFY_POSITIONS;
}

// No feeder thread: the test answers each notification itself, as the feeder would.
bool ring_start(void (*)(), uint32_t) { return false; }

int ring_wait() { return -1; }

bool ring_write(uint32_t offset, uint32_t bytes, AudioWriter writer)
{
    writes.push_back({offset, bytes});
    return audio_ring_write(&ring, offset, bytes, writer);
}

void ring_close() { audio_ring_close(&ring); }

constexpr AudioBackEnd RING_BACKEND = {
    .open = ring_open,
    .start = ring_start,
    .wait = ring_wait,
    .write = ring_write,
    .close = ring_close,
};

void note_reached(int entry) { reached.push_back(entry); }

class RingUnderStream : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override
    {
        if (GetParam() >= 0)
            write_file("prop_config", "buffer " + std::to_string(GetParam()) + "\n");
        prop_read("prop_config");
        music_close();
        sound_set_backend(&RING_BACKEND);
        sound_open();
        sound_start();
    }
    void TearDown() override
    {
        sound_close();
        sound_set_backend(nullptr);
    }

    // The device plays on to the next notification offset: the stretch it played, and
    // the entries the ring signalled there.
    AudioRegion play_to_next_stop()
    {
        uint32_t next = ring.bytes;
        for (const AudioNotification& entry : ring.table)
            if (entry.offset > cursor && entry.offset < next)
                next = entry.offset;
        const AudioRegion played = {cursor, next - cursor};
        cursor = next % ring.bytes;
        reached.clear();
        audio_ring_reach(&ring, cursor, note_reached);
        return played;
    }

    TempWorkDir dir;
    uint32_t cursor = 0;
};

TEST_P(RingUnderStream, EachRefillIsTheRegionJustPlayedAndMarkedFresh)
{
    ASSERT_NE(ring.data, nullptr);
    ASSERT_EQ(ring.bytes, sound_buffer_bytes(GetParam()));
    for (int stop = 0; stop < 3 * AUDIO_NOTIFICATIONS; ++stop) {
        const AudioRegion played = play_to_next_stop();
        ASSERT_EQ(reached.size(), 1u) << "stop " << stop;
        const int entry = reached[0];
        EXPECT_EQ(ring.fresh[entry], 0) << "stop " << stop << ": the region just played waits for its refill";
        writes.clear();
        sound_fill_half(ring.table[entry].event);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].offset, played.offset) << "stop " << stop;
        EXPECT_EQ(writes[0].bytes, played.bytes) << "stop " << stop;
        for (int region = 0; region < AUDIO_NOTIFICATIONS; ++region)
            EXPECT_EQ(ring.fresh[region], 1) << "stop " << stop << ", region " << region;
    }
    EXPECT_EQ(ring.underruns, 0);

    play_to_next_stop();
    play_to_next_stop();
    EXPECT_EQ(ring.underruns, 1) << "the region whose refill was left out is entered stale";
    testing::internal::CaptureStderr();
    sound_close();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "SOUND: 1 underruns (halves played before they were refilled)\n");
}

// Unset (the default), the smallest, one rounded up to whole frames of even halves, and the largest.
INSTANTIATE_TEST_SUITE_P(Buffer, RingUnderStream, ::testing::Values(-1, 256, 1001, 4098, 88200),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return info.param < 0 ? std::string("Default") : "Frames" + std::to_string(info.param);
                         });

}  // namespace
