// SDL2 audio back end: the back end owns a B-byte ring; SDL's audio callback copies from it
// at the play cursor and posts the matching event's semaphore each time the cursor reaches
// a notification offset. Counting semaphores lose no wake-up.
#include <SDL.h>

#include <atomic>
#include <cstring>

#include "core/mem.h"
#include "device/window_ops.h"
#include "sound/audio.h"
#include "sound/audio_sdl.h"

namespace {

constexpr int SDL_NOTIFY_MAX = 2;
// Largest transfer chunk in frames; the chosen chunk is also at most a quarter of a half,
// which keeps the cursor's steps well inside the half being played.
constexpr uint32_t SDL_CHUNK_MAX = 2048;
constexpr uint32_t SDL_CHUNK_MIN = 32;

struct SdlAudio {
    SDL_AudioDeviceID device;
    uint32_t chunk_frames;
    uint8_t* ring;
    uint32_t bytes;
    uint32_t cursor;  // audio thread only, once playing
    SDL_sem* events[SDL_NOTIFY_MAX];
    SDL_sem* any_event;
    AudioNotification table[SDL_NOTIFY_MAX];
    int notify_count;
    // Region i is the stretch that ends at table entry i, refilled on event i.
    std::atomic<bool> fresh[SDL_NOTIFY_MAX];
    std::atomic<uint32_t> underruns;
    std::atomic<uint32_t> halves_played;
    void (*routine)();
};

SdlAudio sdl;

uint32_t sdl_chunk_frames(uint32_t buffer_bytes)
{
    const uint32_t limit = buffer_bytes / 2 / 4 / 4;
    uint32_t chunk = SDL_CHUNK_MIN;
    while (chunk * 2 <= limit && chunk * 2 <= SDL_CHUNK_MAX)
        chunk *= 2;
    return chunk;
}

// The offset the cursor reaches next: the nearest table offset after it, or the ring's end.
uint32_t sdl_next_stop(uint32_t cursor)
{
    uint32_t next = sdl.bytes;
    for (int i = 0; i < sdl.notify_count; ++i)
        if (sdl.table[i].offset > cursor && sdl.table[i].offset < next)
            next = sdl.table[i].offset;
    return next;
}

void sdl_reach(uint32_t offset)
{
    for (int i = 0; i < sdl.notify_count; ++i) {
        if (sdl.table[i].offset != offset)
            continue;
        const int entered = (i + 1) % sdl.notify_count;
        sdl.fresh[i].store(false, std::memory_order_relaxed);
        sdl.halves_played.fetch_add(1, std::memory_order_relaxed);
        if (!sdl.fresh[entered].load(std::memory_order_acquire))
            sdl.underruns.fetch_add(1, std::memory_order_relaxed);
        SDL_SemPost(sdl.events[sdl.table[i].event]);
        SDL_SemPost(sdl.any_event);
    }
}

void SDLCALL sdl_callback(void*, Uint8* out, int length)
{
    uint32_t left = static_cast<uint32_t>(length);
    while (left > 0) {
        const uint32_t stop = sdl_next_stop(sdl.cursor);
        const uint32_t piece = stop - sdl.cursor < left ? stop - sdl.cursor : left;
        std::memcpy(out, sdl.ring + sdl.cursor, piece);
        out += piece;
        left -= piece;
        sdl.cursor += piece;
        if (sdl.cursor == sdl.bytes)
            sdl.cursor = 0;
        if (sdl.cursor == stop % sdl.bytes)
            sdl_reach(sdl.cursor);
    }
}

bool sdl_create_device(uint32_t buffer_bytes)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    sdl.chunk_frames = sdl_chunk_frames(buffer_bytes);
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(sdl.chunk_frames);
    wanted.callback = sdl_callback;
    SDL_AudioSpec obtained{};
    sdl.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    return sdl.device != 0;
}

bool sdl_set_priority_level() { return true; }
bool sdl_create_primary() { return true; }
void sdl_set_primary_format(const AudioFormat*) {}

// SDL converts whatever the hardware takes from the 44100 Hz stereo format it was opened with.
bool sdl_create_buffer(const AudioFormat* format, uint32_t bytes)
{
    if (format->channels != 2 || format->frames_per_second != 44100 || format->bits_per_sample != 16)
        return false;
    if (bytes == 0 || bytes % format->block_align != 0)
        return false;
    sdl.ring = static_cast<uint8_t*>(mem_alloc(MEM_STORAGE, bytes, "sound ring"));
    if (!sdl.ring)
        return false;
    mem_fill(sdl.ring, bytes, 0);
    sdl.bytes = bytes;
    sdl.cursor = 0;
    return true;
}

bool sdl_create_events()
{
    sdl.events[0] = SDL_CreateSemaphore(0);
    sdl.events[1] = SDL_CreateSemaphore(0);
    sdl.any_event = SDL_CreateSemaphore(0);
    return sdl.events[0] && sdl.events[1] && sdl.any_event;
}

bool sdl_get_notify() { return true; }

bool sdl_set_notifications(const AudioNotification* table, int count)
{
    if (count < 1 || count > SDL_NOTIFY_MAX)
        return false;
    for (int i = 0; i < count; ++i)
        if (table[i].offset >= sdl.bytes || table[i].event < 0 || table[i].event >= SDL_NOTIFY_MAX)
            return false;
    for (int i = 0; i < count; ++i) {
        sdl.table[i] = table[i];
        sdl.fresh[i] = true;
    }
    sdl.notify_count = count;
    return true;
}

// The callback reads the table, so it changes only while the callback is held off.
void sdl_release_notify()
{
    if (sdl.device)
        SDL_LockAudioDevice(sdl.device);
    sdl.notify_count = 0;
    if (sdl.device)
        SDL_UnlockAudioDevice(sdl.device);
}

void sdl_play_looping() { SDL_PauseAudioDevice(sdl.device, 0); }

int SDLCALL sdl_thread_main(void*)
{
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_NORMAL);
    sdl.routine();
    return 0;
}

bool sdl_start_thread(void (*routine)(), uint32_t stack_bytes)
{
    sdl.routine = routine;
    SDL_Thread* thread = SDL_CreateThreadWithStackSize(sdl_thread_main, "sound feeder", stack_bytes, nullptr);
    if (!thread)
        return false;
    SDL_DetachThread(thread);
    return true;
}

int sdl_wait()
{
    if (SDL_SemWait(sdl.any_event) != 0)
        return -1;
    for (int event = 0; event < SDL_NOTIFY_MAX; ++event)
        if (SDL_SemTryWait(sdl.events[event]) == 0)
            return event;
    return -1;
}

bool sdl_lock(uint32_t offset, uint32_t bytes, AudioLock* lock)
{
    if (!sdl.ring || offset >= sdl.bytes || bytes > sdl.bytes)
        return false;
    const uint32_t first = bytes < sdl.bytes - offset ? bytes : sdl.bytes - offset;
    *lock = {sdl.ring + offset, first, bytes > first ? sdl.ring : nullptr, bytes - first};
    return true;
}

void sdl_unlock(const AudioLock* lock)
{
    const uint32_t start = static_cast<uint32_t>(static_cast<uint8_t*>(lock->first) - sdl.ring);
    for (int i = 0; i < sdl.notify_count; ++i) {
        const uint32_t region_start = sdl.table[(i + sdl.notify_count - 1) % sdl.notify_count].offset;
        if (region_start == start)
            sdl.fresh[i].store(true, std::memory_order_release);
    }
}

// Closing the device waits for a running callback, so the ring is free to go afterwards.
void sdl_release_device()
{
    if (sdl.device)
        SDL_CloseAudioDevice(sdl.device);
    sdl.device = 0;
    if (sdl.ring)
        mem_free(sdl.ring);
    sdl.ring = nullptr;
    sdl.bytes = 0;
    sdl.notify_count = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The device's box: it also writes the line to stderr, which is all a run without a
// display gets.
void sdl_message_box(const char* caption, const char* text)
{
    window_ops->message_box(caption, text);
}

constexpr AudioBackEnd SDL_BACKEND = {
    sdl_create_device, sdl_set_priority_level, sdl_create_primary, sdl_set_primary_format,
    sdl_create_buffer, sdl_create_events, sdl_get_notify, sdl_set_notifications,
    sdl_release_notify, sdl_play_looping, sdl_start_thread, sdl_wait,
    sdl_lock, sdl_unlock, sdl_release_device, sdl_message_box,
};

}  // namespace

const AudioBackEnd* audio_default_backend()
{
    return &SDL_BACKEND;
}

uint32_t audio_sdl_underruns()
{
    return sdl.underruns.load();
}

uint32_t audio_sdl_halves_played()
{
    return sdl.halves_played.load();
}
