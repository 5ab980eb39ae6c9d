#include "sound/sound.h"

#include <chrono>
#include <thread>
#include <cstdio>

#include "core/log.h"
#include "core/message_box.h"
#include "core/prop.h"
#include "sound/audio_ring.h"
#include "sound/music.h"

SoundControl g_sound_control;

static constexpr AudioFormat SOUND_FORMAT = {1, 2, 44100, 176400, 4, 16, 0};
static constexpr const char* SOUND_CAPTION = "Harmalt Error";
// The box of each failing step, indexed by the open result.
static constexpr const char* SOUND_OPEN_FAILURES[] = {
    nullptr,
    "DSound: DirectSoundCreate error",
    "DSound: SetCooperativeLevel error",
    "DSound: CreateSoundBuffer error",
    "DSound: Create secondary buffer error",
    "DSound: Create event error",
    "DSound: QueryInterface error",
    "DSound: SetNotificationPositions error",
};
static_assert(sizeof SOUND_OPEN_FAILURES / sizeof *SOUND_OPEN_FAILURES == AUDIO_FAIL_NOTIFY_POSITIONS + 1);
// Standard error's line before the box, in the reader's words.
static constexpr const char* SOUND_NO_DEVICE_LINE =
    "sound: no sound device could be opened; the presentation goes on without sound (--nosound starts it silently, "
    "without the box)\n";
static constexpr const char* SOUND_NOT_SET_UP_LINE =
    "sound: the sound output could not be set up; the presentation goes on without sound once the box is closed\n";

struct SoundStream {
    const AudioBackEnd* backend;
    AudioGeometry geometry;
    bool thread_started;
    // The buffer exists; cleared at close before the back end releases it.
    std::atomic<bool> exists;
    // The feeder is between its look at `exists` and the end of its fill.
    std::atomic<bool> filling;
};

static SoundStream stream;
static const AudioBackEnd* chosen_backend = nullptr;
static bool sound_silent = false;
static uint32_t spin_counter = 0;

void sound_set_backend(const AudioBackEnd* backend)
{
    chosen_backend = backend;
}

void sound_set_silent(bool silent)
{
    sound_silent = silent;
}

uint32_t sound_spin_count()
{
    return spin_counter;
}

uint32_t sound_buffer_bytes(int32_t buffer_property)
{
    int64_t frames = buffer_property < 0 ? SOUND_DEFAULT_FRAMES : buffer_property;
    if (frames > SOUND_MAX_FRAMES)
        frames = SOUND_MAX_FRAMES;
    if (frames < SOUND_MIN_FRAMES)
        frames = SOUND_MIN_FRAMES;
    frames = (frames + 3) & ~int64_t{3};
    return static_cast<uint32_t>(frames * SOUND_BYTES_PER_FRAME);
}

void sound_open()
{
    stream.backend = chosen_backend ? chosen_backend : audio_default_backend();
    stream.thread_started = false;
    stream.exists = false;
    stream.filling = false;
    if (sound_silent)
        return;
    const uint32_t bytes = sound_buffer_bytes(prop_get(PROP_BUFFER));
    stream.geometry = {SOUND_FORMAT, bytes, {{0, 0}, {bytes >> 1, 1}}};
    const AudioOpenResult result = stream.backend->open(&stream.geometry);
    stream.exists = audio_buffer_made(result);
    if (result != AUDIO_OPENED) {
        std::fputs(result == AUDIO_FAIL_DEVICE ? SOUND_NO_DEVICE_LINE : SOUND_NOT_SET_UP_LINE, stderr);
        message_box_show(SOUND_CAPTION, SOUND_OPEN_FAILURES[result]);
        return;
    }
    stream.thread_started = stream.backend->start(sound_thread, SOUND_THREAD_STACK);
}

void sound_start()
{
    if (stream.exists)
        g_sound_control.stop_requested = 0;
}

void sound_thread()
{
    for (;;) {
        const int result = stream.backend->wait();
        if (result == 0 || result == 1)
            sound_fill_half(result);
    }
}

static void sound_write_half(void* half, uint32_t bytes)
{
    music_fill(&g_sound_control, static_cast<int16_t*>(half), static_cast<int32_t>(bytes / SOUND_BYTES_PER_FRAME));
}

// Entry i of the table signals event i, so the event's region is the one the device has
// just played: event 0 (position back at 0) gives [B/2, B), event 1 gives [0, B/2).
void sound_fill_half(int event_index)
{
    stream.filling = true;
    if (stream.exists) {
        const AudioRegion region = audio_region(stream.geometry.notifications, AUDIO_NOTIFICATIONS,
                                                stream.geometry.buffer_bytes, event_index);
        // A failed write gave the fill routine nothing, so the stop is acknowledged here:
        // nothing decodes after it.
        if (!stream.backend->write(region.offset, region.bytes, sound_write_half) && g_sound_control.stop_requested)
            g_sound_control.stop_acknowledged = 1;
    }
    stream.filling = false;
}

static std::chrono::steady_clock::duration sound_stop_bound()
{
    const double half_seconds = double(stream.geometry.buffer_bytes >> 1) / SOUND_FORMAT.bytes_per_second;
    const auto bound = std::chrono::duration<double>(SOUND_STOP_HALVES * half_seconds + 0.1);
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(bound);
}

// One check of the stop handshake after another. The acknowledgement comes with the next
// notification, up to a half's playing time away, so the wait gives the processor away
// at every check: a yield at first, a sleep from the SOUND_SPIN_NOTE-th check on.
static void sound_stop_pause()
{
    if (spin_counter < SOUND_SPIN_NOTE)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(SOUND_STOP_SLEEP_MS));
}

// A fill under way always ends soon: its wait only yields.
static void sound_wait_fill()
{
    while (stream.filling)
        std::this_thread::yield();
}

// A device that stopped delivering notifications never acknowledges; the wait is bounded,
// and then waits only for a fill already under way, which always ends.
void sound_stop()
{
    if (!stream.exists)
        return;
    g_sound_control.stop_acknowledged = 0;
    g_sound_control.stop_requested = 1;
    if (!stream.thread_started)
        return;
    const auto deadline = std::chrono::steady_clock::now() + sound_stop_bound();
    for (;;) {
        if (++spin_counter == SOUND_SPIN_NOTE)
            log_write("temp function is working");
        if (g_sound_control.stop_acknowledged)
            return;
        if (std::chrono::steady_clock::now() > deadline)
            break;
        sound_stop_pause();
    }
    log_write("SOUND: stop not acknowledged, going on");
    sound_wait_fill();
}

void sound_close()
{
    sound_stop();
    if (!stream.exists)
        return;
    stream.exists = false;
    sound_wait_fill();
    if (stream.backend->stop)
        stream.backend->stop();
    stream.backend->close();
}
