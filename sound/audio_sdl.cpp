// SDL2 audio back end: SDL's audio callback copies from the software ring (audio_ring.h)
// at the play cursor and posts the matching event's semaphore each time the cursor reaches
// a notification offset. Counting semaphores lose no wake-up. The sound library under SDL
// (ALSA) writes its own complaints to standard error while SDL starts its audio and opens
// the device; they are kept off the terminal unless OMBREL_SOUND_DEBUG=1 asks for them.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "sound/audio.h"
#include "sound/audio_ring.h"
#include "sound/audio_sdl.h"

namespace {

// Largest transfer chunk in frames; the chosen chunk is also at most a quarter of a half,
// which keeps the cursor's steps well inside the half being played.
constexpr uint32_t SDL_CHUNK_MAX = 2048;
constexpr uint32_t SDL_CHUNK_MIN = 32;

struct SdlAudio {
    SDL_AudioDeviceID device;
    uint32_t chunk_frames;
    AudioRing ring;
    uint32_t cursor;  // audio thread only, once playing
    SDL_sem* events[AUDIO_NOTIFICATIONS];
    SDL_sem* any_event;
    std::atomic<uint32_t> halves_played;
    void (*routine)();
    bool feeder_started;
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
    uint32_t next = sdl.ring.bytes;
    for (int i = 0; i < sdl.ring.notify_count; ++i)
        if (sdl.ring.table[i].offset > cursor && sdl.ring.table[i].offset < next)
            next = sdl.ring.table[i].offset;
    return next;
}

void sdl_signal(int entry)
{
    sdl.halves_played.fetch_add(1, std::memory_order_relaxed);
    SDL_SemPost(sdl.events[sdl.ring.table[entry].event]);
    SDL_SemPost(sdl.any_event);
}

void SDLCALL sdl_callback(void*, Uint8* out, int length)
{
    uint32_t left = static_cast<uint32_t>(length);
    while (left > 0) {
        const uint32_t stop = sdl_next_stop(sdl.cursor);
        const uint32_t piece = stop - sdl.cursor < left ? stop - sdl.cursor : left;
        std::memcpy(out, sdl.ring.data + sdl.cursor, piece);
        out += piece;
        left -= piece;
        sdl.cursor += piece;
        if (sdl.cursor == sdl.ring.bytes)
            sdl.cursor = 0;
        if (sdl.cursor == stop % sdl.ring.bytes)
            audio_ring_reach(&sdl.ring, sdl.cursor, sdl_signal);
    }
}

bool sdl_sound_debug()
{
    const char* debug = SDL_getenv("OMBREL_SOUND_DEBUG");
    return debug && SDL_strcmp(debug, "1") == 0;
}

// Points standard error at /dev/null; the descriptor to restore it from, or -1 when it
// was left as it is.
int sdl_quiet_begin()
{
    if (sdl_sound_debug())
        return -1;
    std::fflush(stderr);
    const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null_fd >= 0 && dup2(null_fd, STDERR_FILENO) >= 0) {
        close(null_fd);
        return saved;
    }
    if (null_fd >= 0)
        close(null_fd);
    if (saved >= 0)
        close(saved);
    return -1;
}

void sdl_quiet_end(int saved)
{
    if (saved < 0)
        return;
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
}

bool sdl_open_device(uint32_t buffer_bytes)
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

bool sdl_make_events()
{
    sdl.events[0] = SDL_CreateSemaphore(0);
    sdl.events[1] = SDL_CreateSemaphore(0);
    sdl.any_event = SDL_CreateSemaphore(0);
    return sdl.events[0] && sdl.events[1] && sdl.any_event;
}

// The device comes first so that a run without one reports it, whatever the geometry.
// SDL has no cooperative level, primary buffer or notification interface to fail, and
// converts whatever the hardware takes from the 44100 Hz stereo format it was opened with.
AudioOpenResult sdl_open(const AudioGeometry* geometry)
{
    sdl.ring.underruns = 0;
    sdl.halves_played = 0;
    const int saved_errors = sdl_quiet_begin();
    const bool opened = sdl_open_device(geometry->buffer_bytes);
    sdl_quiet_end(saved_errors);
    if (!opened) {
        if (sdl_sound_debug())
            std::fprintf(stderr, "sound: SDL: %s\n", SDL_GetError());
        return AUDIO_FAIL_DEVICE;
    }
    if (!audio_ring_make(&sdl.ring, geometry->format, geometry->buffer_bytes))
        return AUDIO_FAIL_SECONDARY_BUFFER;
    sdl.cursor = 0;
    if (!sdl_make_events())
        return AUDIO_FAIL_EVENTS;
    if (!audio_ring_set_notifications(&sdl.ring, geometry->notifications))
        return AUDIO_FAIL_NOTIFY_POSITIONS;
    return AUDIO_OPENED;
}

int SDLCALL sdl_thread_main(void*)
{
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_NORMAL);
    sdl.routine();
    return 0;
}

bool sdl_start(void (*feeder)(), uint32_t stack_bytes)
{
    SDL_PauseAudioDevice(sdl.device, 0);
    sdl.routine = feeder;
    SDL_Thread* thread = SDL_CreateThreadWithStackSize(sdl_thread_main, "sound feeder", stack_bytes, nullptr);
    if (!thread)
        return false;
    SDL_DetachThread(thread);
    sdl.feeder_started = true;
    return true;
}

int sdl_wait()
{
    if (SDL_SemWait(sdl.any_event) != 0)
        return -1;
    for (int event = 0; event < AUDIO_NOTIFICATIONS; ++event)
        if (SDL_SemTryWait(sdl.events[event]) == 0)
            return event;
    return -1;
}

bool sdl_write(uint32_t offset, uint32_t bytes, AudioWriter writer)
{
    return audio_ring_write(&sdl.ring, offset, bytes, writer);
}

// Closing the device waits for a running callback, so the ring is free to go afterwards
// and the count of underruns is final.
void sdl_close()
{
    if (sdl.device)
        SDL_CloseAudioDevice(sdl.device);
    sdl.device = 0;
    audio_ring_close(&sdl.ring);
    // A feeder thread stays blocked on the events; without one they go with the stream.
    if (!sdl.feeder_started) {
        for (SDL_sem** event : {&sdl.events[0], &sdl.events[1], &sdl.any_event}) {
            if (*event)
                SDL_DestroySemaphore(*event);
            *event = nullptr;
        }
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Play ends with the device at close.
constexpr AudioBackEnd SDL_BACKEND = {
    .open = sdl_open,
    .start = sdl_start,
    .wait = sdl_wait,
    .write = sdl_write,
    .close = sdl_close,
};
static_assert(audio_backend_complete(SDL_BACKEND));

}  // namespace

const AudioBackEnd* audio_default_backend()
{
    return &SDL_BACKEND;
}

uint32_t audio_sdl_underruns()
{
    return uint32_t(sdl.ring.underruns.load());
}

uint32_t audio_sdl_halves_played()
{
    return sdl.halves_played.load();
}
