// The audio back end under the sound stream: a looping output buffer of B bytes that
// plays from its start, two notification offsets each signalling its own event, a wait
// that wakes on either, and one range of the buffer at a time written in place. One
// file per platform (audio_sdl.cpp, audio_dsound.cpp, audio_web.cpp); tests bring their own.
#pragma once
#include <cstdint>

// PCM stream format, the fields of a wave format record.
struct AudioFormat {
    uint16_t format_tag;
    uint16_t channels;
    uint32_t frames_per_second;
    uint32_t bytes_per_second;
    uint16_t block_align;
    uint16_t bits_per_sample;
    uint16_t extra_size;
};

constexpr int AUDIO_NOTIFICATIONS = 2;

// One position notification: when the play position reaches `offset`, `event` (0 or 1)
// is signalled.
struct AudioNotification {
    uint32_t offset;
    int event;
};

// What the stream asks of the device.
struct AudioGeometry {
    AudioFormat format;
    // A whole number of frames; 0 stands for a length no device takes.
    uint32_t buffer_bytes;
    AudioNotification notifications[AUDIO_NOTIFICATIONS];
};

// The steps of opening, in the order they are taken; the result names the one that
// failed.
enum AudioOpenResult {
    AUDIO_OPENED,
    AUDIO_FAIL_DEVICE,             // the default output device
    AUDIO_FAIL_COOPERATIVE_LEVEL,  // the right to set the device's format
    AUDIO_FAIL_PRIMARY_BUFFER,     // the device's own output in the stream format
    AUDIO_FAIL_SECONDARY_BUFFER,   // the looping buffer of the geometry's length and format
    AUDIO_FAIL_EVENTS,             // the two notification events
    AUDIO_FAIL_NOTIFY_INTERFACE,   // the buffer's means of notifying
    AUDIO_FAIL_NOTIFY_POSITIONS,   // the two offsets set, each with its event
};

// A complete open, and one that failed after the buffer was made, leave a stream that
// close releases; an earlier failure leaves none.
constexpr bool audio_buffer_made(AudioOpenResult result)
{
    return result == AUDIO_OPENED || result >= AUDIO_FAIL_EVENTS;
}

// Writes `bytes` bytes at `piece`, a part of the buffer that the device is not playing.
using AudioWriter = void (*)(void* piece, uint32_t bytes);

// Open, start, stop and close run on the main thread, wait and write on the feeder thread.
struct AudioBackEnd {
    // Required. Opens the default output device with a silent looping buffer of the
    // geometry, not yet playing. What a failing open made before the failing step stays
    // until close or, when no buffer was made, until the process ends.
    AudioOpenResult (*open)(const AudioGeometry* geometry);
    // Required; after a complete open. Starts looping play from the buffer's start, then
    // `feeder` on a new thread of normal priority with a stack of `stack_bytes`. True
    // when the feeder thread runs; play goes on without it.
    bool (*start)(void (*feeder)(), uint32_t stack_bytes);
    // Required. Blocks until an event is signalled: its index, or -1 for any other wake-up.
    int (*wait)();
    // Required. Locks bytes [offset, offset + bytes), which lie inside the buffer, hands
    // what the lock gives to `writer` and releases it. False, without calling `writer`,
    // when the range cannot be locked.
    bool (*write)(uint32_t offset, uint32_t bytes, AudioWriter writer);
    // Ends play before close. Empty: play ends with close.
    void (*stop)() = nullptr;
    // Required; once, when audio_buffer_made of the open result. Releases the device and
    // everything open made: no event is signalled after it. A feeder thread stays blocked
    // in wait.
    void (*close)();
};

// True when every required entry is set; each back end asserts it of its table.
constexpr bool audio_backend_complete(const AudioBackEnd& audio)
{
    return audio.open && audio.start && audio.wait && audio.write && audio.close;
}

// For a back end that counts underruns (halves played before they were refilled): at
// close, a line on standard error when there were any, never waiting for a full stream.
void audio_report_underruns(uint32_t underruns);

// The platform's back end, defined by the one audio_*.cpp file that is built.
const AudioBackEnd* audio_default_backend();
