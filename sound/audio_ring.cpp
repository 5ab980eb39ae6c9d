#include "sound/audio_ring.h"

#include "core/mem.h"

bool audio_ring_make(AudioRing* ring, const AudioFormat& format, uint32_t bytes)
{
    if (format.channels != 2 || format.frames_per_second != 44100 || format.bits_per_sample != 16)
        return false;
    if (bytes == 0 || bytes % format.block_align != 0)
        return false;
    ring->data = static_cast<uint8_t*>(mem_alloc(MEM_STORAGE, bytes, "sound ring"));
    if (!ring->data)
        return false;
    mem_fill(ring->data, bytes, 0);
    ring->bytes = bytes;
    ring->notify_count = 0;
    ring->underruns = 0;
    return true;
}

// The device does not play before the table is set, so it is set without holding it off.
bool audio_ring_set_notifications(AudioRing* ring, const AudioNotification* table)
{
    for (int i = 0; i < AUDIO_NOTIFICATIONS; ++i)
        if (table[i].offset >= ring->bytes || table[i].event < 0 || table[i].event >= AUDIO_NOTIFICATIONS)
            return false;
    for (int i = 0; i < AUDIO_NOTIFICATIONS; ++i) {
        ring->table[i] = table[i];
        ring->fresh[i] = 1;
    }
    ring->notify_count = AUDIO_NOTIFICATIONS;
    return true;
}

bool audio_ring_write(AudioRing* ring, uint32_t offset, uint32_t bytes, AudioWriter writer)
{
    if (!ring->data || offset >= ring->bytes || bytes > ring->bytes - offset)
        return false;
    writer(ring->data + offset, bytes);
    for (int i = 0; i < ring->notify_count; ++i)
        if (audio_region(ring->table, ring->notify_count, ring->bytes, i).offset == offset)
            ring->fresh[i].store(1, std::memory_order_release);
    return true;
}

void audio_ring_reach(AudioRing* ring, uint32_t offset, void (*signal)(int entry))
{
    for (int i = 0; i < ring->notify_count; ++i) {
        if (ring->table[i].offset != offset)
            continue;
        const int entered = audio_region_entered(ring->notify_count, i);
        ring->fresh[i].store(0, std::memory_order_relaxed);
        if (!ring->fresh[entered].load(std::memory_order_acquire))
            ring->underruns.fetch_add(1, std::memory_order_relaxed);
        signal(i);
    }
}

void audio_ring_close(AudioRing* ring)
{
    audio_report_underruns(uint32_t(ring->underruns.load()));
    if (ring->data)
        mem_free(ring->data);
    ring->data = nullptr;
    ring->bytes = 0;
    ring->notify_count = 0;
}
