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

bool fake_create_device(uint32_t buffer_bytes)
{
    g_fake.device_bytes = buffer_bytes;
    return g_fake.fail_at != FAKE_FAIL_DEVICE;
}

bool fake_set_priority_level() { return g_fake.fail_at != FAKE_FAIL_PRIORITY; }
bool fake_create_primary() { return g_fake.fail_at != FAKE_FAIL_PRIMARY; }
void fake_set_primary_format(const AudioFormat*) {}

bool fake_create_buffer(const AudioFormat* format, uint32_t bytes)
{
    g_fake.format = *format;
    g_fake.buffer_bytes = bytes;
    if (g_fake.fail_at == FAKE_FAIL_BUFFER)
        return false;
    g_fake.ring.assign(bytes, 0xEE);
    return true;
}

bool fake_create_events()
{
    if (g_fake.fail_at == FAKE_FAIL_EVENTS)
        return false;
    current_events = new FakeEvents;
    return true;
}

bool fake_get_notify() { return g_fake.fail_at != FAKE_FAIL_NOTIFY; }

bool fake_set_notifications(const AudioNotification* table, int count)
{
    g_fake.table.assign(table, table + count);
    return g_fake.fail_at != FAKE_FAIL_POSITIONS;
}

void fake_release_notify() { ++g_fake.notify_releases; }
void fake_play_looping() { g_fake.playing = true; }

bool fake_start_thread(void (*routine)(), uint32_t stack_bytes)
{
    g_fake.stack_bytes = stack_bytes;
    if (g_fake.fail_thread)
        return false;
    FakeEvents* events = current_events;
    std::thread([routine, events] {
        feeder_events = events;
        routine();
    }).detach();
    g_fake.thread_started = true;
    return true;
}

int fake_wait()
{
    feeder_events->any.acquire();
    for (int i = 0; i < 2; ++i)
        if (feeder_events->event[i].try_acquire())
            return i;
    return -1;
}

bool fake_lock(uint32_t offset, uint32_t bytes, AudioLock* lock)
{
    if (g_fake.fail_lock || offset >= g_fake.ring.size() || bytes > g_fake.ring.size() - offset)
        return false;
    g_fake.locks.push_back({offset, bytes});
    *lock = {g_fake.ring.data() + offset, bytes, nullptr, 0};
    return true;
}

void fake_unlock(const AudioLock*) { g_fake.fills.fetch_add(1, std::memory_order_release); }
void fake_release_device() { ++g_fake.device_releases; }
void fake_message_box(const char*, const char* text) { g_fake.boxes.push_back(text); }

}  // namespace

const AudioBackEnd FAKE_BACKEND = {
    fake_create_device, fake_set_priority_level, fake_create_primary, fake_set_primary_format,
    fake_create_buffer, fake_create_events, fake_get_notify, fake_set_notifications,
    fake_release_notify, fake_play_looping, fake_start_thread, fake_wait,
    fake_lock, fake_unlock, fake_release_device, fake_message_box,
};

void fake_reset()
{
    g_fake.fail_at = FAKE_NO_FAILURE;
    g_fake.fail_lock = false;
    g_fake.fail_thread = false;
    g_fake.device_bytes = 0;
    g_fake.buffer_bytes = 0;
    g_fake.format = {};
    g_fake.table.clear();
    g_fake.stack_bytes = 0;
    g_fake.playing = false;
    g_fake.thread_started = false;
    g_fake.notify_releases = 0;
    g_fake.device_releases = 0;
    g_fake.boxes.clear();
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
        for (const AudioNotification& entry : g_fake.table) {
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
