// A test audio back end: a ring in plain memory whose play position the test advances by
// hand. Crossing a notification offset signals that event to the real feeder thread; the
// fake records what the stream asked of it.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/audio.h"

struct FakeLockRange {
    uint32_t offset;
    uint32_t bytes;
};

struct FakeAudio {
    AudioOpenResult fail_at;  // AUDIO_OPENED: every step succeeds
    bool fail_lock;
    bool fail_thread;
    // What the stream asked for.
    std::vector<std::string> calls;  // open, start, stop and close in order
    AudioGeometry geometry;
    uint32_t stack_bytes;
    bool playing;
    bool thread_started;
    std::vector<FakeLockRange> locks;  // guarded by `fills`: read only after fake_wait_fills
    std::atomic<int> fills;
    int signals;  // events signalled by fake_advance
    // The device.
    std::vector<uint8_t> ring;
    uint32_t position;
};

extern FakeAudio g_fake;
extern const AudioBackEnd FAKE_BACKEND;
// The same with every entry that may be empty left empty.
extern const AudioBackEnd FAKE_BACKEND_REQUIRED;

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
