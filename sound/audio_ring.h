// The software ring under the SDL and web audio back ends: the B-byte buffer in the
// program's memory, its notification table, the regions a write refills and a
// notification closes, and the count of underruns. A back end only moves the ring's bytes
// to its device and signals the events; the stream takes its refills' regions from here.
#pragma once
#include <atomic>
#include <cstdint>

#include "sound/audio.h"

// A stretch of the ring, `bytes` long from `offset`, wrapping at the ring's end.
struct AudioRegion {
    uint32_t offset;
    uint32_t bytes;
};

// Region i of a table of `count` notifications ends at entry i's offset and starts at the
// entry before it (the last one's for the first): the stretch the device has just played
// when it reaches entry i, which that entry's event refills.
constexpr AudioRegion audio_region(const AudioNotification* table, int count, uint32_t ring_bytes, int i)
{
    const uint32_t start = table[(i + count - 1) % count].offset;
    const uint32_t end = table[i].offset;
    return {start, end >= start ? end - start : ring_bytes - start + end};
}

// The region the device enters when it reaches entry i.
constexpr int audio_region_entered(int count, int i)
{
    return (i + 1) % count;
}

struct AudioRing {
    uint8_t* data;  // `bytes` bytes from audio_ring_make to audio_ring_close
    uint32_t bytes;
    AudioNotification table[AUDIO_NOTIFICATIONS];
    int notify_count;  // 0 until the table is set
    // 1 while region i holds a refill the device has not played yet: set by the feeder's
    // write, cleared by the device's thread as the region ends.
    std::atomic<int32_t> fresh[AUDIO_NOTIFICATIONS];
    // Regions entered before they were refilled, since audio_ring_make.
    std::atomic<int32_t> underruns;
};
// The web back end hands these words to the page's audio thread, which works on them
// with Atomics.
static_assert(std::atomic<int32_t>::is_always_lock_free);

// A silent ring of `bytes` in the stream's format, 16-bit stereo at 44100 Hz, with no
// underrun counted yet; false for another format or a length that is not whole frames.
bool audio_ring_make(AudioRing* ring, const AudioFormat& format, uint32_t bytes);
// Takes the table when each offset lies inside the ring and each event is 0 or 1; every
// region counts as refilled.
bool audio_ring_set_notifications(AudioRing* ring, const AudioNotification* table);
// The back end's write: the range is written in place, and the region that starts where
// it starts counts as refilled.
bool audio_ring_write(AudioRing* ring, uint32_t offset, uint32_t bytes, AudioWriter writer);
// On the device's thread, when its play cursor reaches `offset`: each entry there ends
// its region and enters the next one, counting an underrun when that was not refilled,
// and then `signal` is called with the entry's index.
void audio_ring_reach(AudioRing* ring, uint32_t offset, void (*signal)(int entry));
// Once the device reads and signals no more: reports the underruns and frees the bytes.
void audio_ring_close(AudioRing* ring);
