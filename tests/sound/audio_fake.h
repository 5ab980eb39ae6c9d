// A test audio back end: a ring in plain memory whose play position the test advances by
// hand. Crossing a notification offset signals that event to the real feeder thread; the
// fake records what the stream asked of it.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/audio.h"

enum FakeStep {
    FAKE_NO_FAILURE,
    FAKE_FAIL_DEVICE,
    FAKE_FAIL_PRIORITY,
    FAKE_FAIL_PRIMARY,
    FAKE_FAIL_BUFFER,
    FAKE_FAIL_EVENTS,
    FAKE_FAIL_NOTIFY,
    FAKE_FAIL_POSITIONS,
};

struct FakeLockRange {
    uint32_t offset;
    uint32_t bytes;
};

struct FakeAudio {
    FakeStep fail_at;
    bool fail_lock;
    bool fail_thread;
    // What the stream asked for.
    uint32_t device_bytes;
    uint32_t buffer_bytes;
    AudioFormat format;
    std::vector<AudioNotification> table;
    uint32_t stack_bytes;
    bool playing;
    bool thread_started;
    int notify_releases;
    int device_releases;
    std::vector<std::string> boxes;
    std::vector<FakeLockRange> locks;  // guarded by `fills`: read only after fake_wait_fills
    std::atomic<int> fills;
    int signals;  // events signalled by fake_advance
    // The device.
    std::vector<uint8_t> ring;
    uint32_t position;
};

extern FakeAudio g_fake;
extern const AudioBackEnd FAKE_BACKEND;

// Clears the record for a fresh sound_open with the fake.
void fake_reset();
// Moves the play position on by `bytes`, signalling each notification offset it reaches.
void fake_advance(uint32_t bytes);
// Wakes the feeder with something other than an event.
void fake_wake_other();
// Waits up to five seconds until the feeder has completed `count` fills in all.
bool fake_wait_fills(int count);
// Waits until the feeder has answered every event signalled so far.
bool fake_wait_idle();
