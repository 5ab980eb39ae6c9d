// The audio back end under the sound stream: a looping output buffer of B bytes, two
// notification offsets each signalling an event, a wait for either, locking a byte range,
// looping play. One file per platform (audio_sdl.cpp, audio_dsound.cpp); tests bring their own.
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

// One position notification: when the play position reaches `offset`, `event` is signalled.
struct AudioNotification {
    uint32_t offset;
    int event;
};

// What a lock hands out: up to two pieces of the buffer, the second empty unless the range wraps.
struct AudioLock {
    void* first;
    uint32_t first_bytes;
    void* second;
    uint32_t second_bytes;
};

// The operations, in the order the stream's set-up calls them. Every bool is true on success.
// Set-up and release run on the main thread; wait, lock and unlock on the feeder thread.
struct AudioBackEnd {
    // The default output device. `buffer_bytes` is the stream buffer that will follow, for
    // back ends that size their device's transfer chunk from it.
    bool (*create_device)(uint32_t buffer_bytes);
    bool (*set_priority_level)();
    bool (*create_primary)();
    void (*set_primary_format)(const AudioFormat* format);
    bool (*create_buffer)(const AudioFormat* format, uint32_t bytes);
    bool (*create_events)();
    bool (*get_notify)();
    bool (*set_notifications)(const AudioNotification* table, int count);
    void (*release_notify)();
    void (*play_looping)();
    // Runs `routine` on a new thread of normal priority with a stack of `stack_bytes`.
    bool (*start_thread)(void (*routine)(), uint32_t stack_bytes);
    // Blocks until an event is signalled: its index, or -1 for any other wake-up.
    int (*wait)();
    bool (*lock)(uint32_t offset, uint32_t bytes, AudioLock* lock);
    void (*unlock)(const AudioLock* lock);
    // Ends the device: after it the buffer is gone and no event is signalled any more.
    void (*release_device)();
    // An error box owned by the foreground window; with no display the text goes to stderr.
    void (*message_box)(const char* caption, const char* text);
};

// The platform's back end, defined by the one audio_*.cpp file that is built.
const AudioBackEnd* audio_default_backend();
