#include "audio_fake.h"

#include <chrono>
#include <semaphore>
#include <thread>

FakeAudio g_fake;

namespace {

// One set of events per opening: a feeder of an earlier test keeps waiting on its own.
struct FakeEvents {
    std::counting_semaphore<1 << 20> any{0};
    std::counting_semaphore<1 << 20> event[2]{std::counting_semaphore<1 << 20>{0},
                                              std::counting_semaphore<1 << 20>{0}};
};

FakeEvents* current_events = nullptr;
thread_local FakeEvents* feeder_events = nullptr;

// Fails at the step asked for, having made what a device makes before it: the ring from
// the secondary buffer on, the events after it.
AudioOpenResult fake_open(const AudioGeometry* geometry)
{
    g_fake.calls.push_back("open");
    g_fake.geometry = *geometry;
    if (g_fake.fail_at != AUDIO_OPENED && g_fake.fail_at < AUDIO_FAIL_SECONDARY_BUFFER)
        return g_fake.fail_at;
    if (g_fake.fail_at == AUDIO_FAIL_SECONDARY_BUFFER || geometry->buffer_bytes == 0)
        return AUDIO_FAIL_SECONDARY_BUFFER;
    g_fake.ring.assign(geometry->buffer_bytes, 0xEE);
    if (g_fake.fail_at == AUDIO_FAIL_EVENTS)
        return AUDIO_FAIL_EVENTS;
    current_events = new FakeEvents;
    return g_fake.fail_at;
}

bool fake_start(void (*feeder)(), uint32_t stack_bytes)
{
    g_fake.calls.push_back("start");
    g_fake.playing = true;
    g_fake.stack_bytes = stack_bytes;
    if (g_fake.fail_thread)
        return false;
    FakeEvents* events = current_events;
    std::thread([feeder, events] {
        feeder_events = events;
        feeder();
    }).detach();
    g_fake.thread_started = true;
    return true;
}

int fake_wait()
{
    feeder_events->any.acquire();
    for (int i = 0; i < AUDIO_NOTIFICATIONS; ++i)
        if (feeder_events->event[i].try_acquire())
            return i;
    return -1;
}

bool fake_write(uint32_t offset, uint32_t bytes, AudioWriter writer)
{
    if (g_fake.fail_lock || offset >= g_fake.ring.size() || bytes > g_fake.ring.size() - offset)
        return false;
    g_fake.locks.push_back({offset, bytes});
    writer(g_fake.ring.data() + offset, bytes);
    g_fake.fills.fetch_add(1, std::memory_order_release);
    return true;
}

void fake_stop() { g_fake.calls.push_back("stop"); }

void fake_close() { g_fake.calls.push_back("close"); }

}  // namespace

constexpr AudioBackEnd FAKE_BACKEND = {
    .open = fake_open,
    .start = fake_start,
    .wait = fake_wait,
    .write = fake_write,
    .stop = fake_stop,
    .close = fake_close,
};
static_assert(audio_backend_complete(FAKE_BACKEND));

constexpr AudioBackEnd FAKE_BACKEND_REQUIRED = {
    .open = fake_open,
    .start = fake_start,
    .wait = fake_wait,
    .write = fake_write,
    .close = fake_close,
};
static_assert(audio_backend_complete(FAKE_BACKEND_REQUIRED));

void fake_reset()
{
    g_fake.fail_at = AUDIO_OPENED;
    g_fake.fail_lock = false;
    g_fake.fail_thread = false;
    g_fake.calls.clear();
    g_fake.geometry = {};
    g_fake.stack_bytes = 0;
    g_fake.playing = false;
    g_fake.thread_started = false;
    g_fake.locks.clear();
    g_fake.fills = 0;
    g_fake.signals = 0;
    g_fake.ring.clear();
    g_fake.position = 0;
    current_events = nullptr;
}

void fake_advance(uint32_t bytes)
{
    const uint32_t size = static_cast<uint32_t>(g_fake.ring.size());
    for (uint32_t step = 0; step < bytes; ++step) {
        g_fake.position = (g_fake.position + 1) % size;
        for (const AudioNotification& entry : g_fake.geometry.notifications) {
            if (entry.offset == g_fake.position && current_events) {
                ++g_fake.signals;
                current_events->event[entry.event].release();
                current_events->any.release();
            }
        }
    }
}

void fake_wake_other()
{
    current_events->any.release();
}

bool fake_wait_fills(int count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (g_fake.fills.load(std::memory_order_acquire) < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool fake_wait_idle()
{
    return fake_wait_fills(g_fake.signals);
}
