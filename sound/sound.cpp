#include "sound/sound.h"

#include <chrono>

#include "core/log.h"
#include "core/prop.h"
#include "sound/music.h"

SoundControl g_sound_control;

static constexpr AudioFormat SOUND_FORMAT = {1, 2, 44100, 176400, 4, 16, 0};
static constexpr const char* SOUND_CAPTION = "Harmalt Error";

struct SoundStream {
    const AudioBackEnd* backend;
    bool notify_held;
    AudioNotification table[2];
    uint32_t bytes;
    bool thread_started;
    // The buffer exists; cleared at close before the back end releases it.
    std::atomic<bool> exists;
    // The feeder is between its look at `exists` and the end of its fill.
    std::atomic<bool> filling;
};

static SoundStream stream;
static const AudioBackEnd* chosen_backend = nullptr;
static uint32_t spin_counter = 0;

void sound_set_backend(const AudioBackEnd* backend)
{
    chosen_backend = backend;
}

uint32_t sound_spin_count()
{
    return spin_counter;
}

uint32_t sound_buffer_bytes(int32_t buffer_property)
{
    int64_t frames = buffer_property < 0 ? SOUND_DEFAULT_FRAMES : buffer_property;
    if (frames > SOUND_MAX_FRAMES)
        return 0;
    if (frames < SOUND_MIN_FRAMES)
        frames = SOUND_MIN_FRAMES;
    frames = (frames + 3) & ~int64_t{3};
    return static_cast<uint32_t>(frames * SOUND_BYTES_PER_FRAME);
}

static void sound_fail(const char* text)
{
    stream.backend->message_box(SOUND_CAPTION, text);
}

void sound_open()
{
    stream.backend = chosen_backend ? chosen_backend : audio_default_backend();
    stream.notify_held = false;
    stream.thread_started = false;
    stream.exists = false;
    stream.filling = false;
    stream.bytes = sound_buffer_bytes(prop_get(PROP_BUFFER));
    const AudioBackEnd& audio = *stream.backend;

    if (!audio.create_device(stream.bytes))
        return sound_fail("DSound: DirectSoundCreate error");
    if (!audio.set_priority_level())
        return sound_fail("DSound: SetCooperativeLevel error");
    if (!audio.create_primary())
        return sound_fail("DSound: CreateSoundBuffer error");
    audio.set_primary_format(&SOUND_FORMAT);
    if (stream.bytes == 0 || !audio.create_buffer(&SOUND_FORMAT, stream.bytes))
        return sound_fail("DSound: Create secondary buffer error");
    stream.exists = true;
    if (!audio.create_events())
        return sound_fail("DSound: Create event error");
    stream.table[0] = {0, 0};
    stream.table[1] = {stream.bytes >> 1, 1};
    if (!audio.get_notify())
        return sound_fail("DSound: QueryInterface error");
    stream.notify_held = true;
    if (!audio.set_notifications(stream.table, 2)) {
        audio.release_notify();
        stream.notify_held = false;
        return sound_fail("DSound: SetNotificationPositions error");
    }
    audio.play_looping();
    stream.thread_started = audio.start_thread(sound_thread, SOUND_THREAD_STACK);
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

// The range ends at the entry that was reached and starts at the one before it: event 0
// (position back at 0) gives [B/2, B), event 1 gives [0, B/2), the half not playing.
void sound_fill_half(int event_index)
{
    stream.filling = true;
    if (stream.exists) {
        const uint32_t start = stream.table[event_index == 0 ? 1 : event_index - 1].offset;
        const uint32_t end = stream.table[event_index].offset;
        int64_t length = int64_t{end} - start;
        if (length < 0)
            length += stream.bytes;
        AudioLock lock{};
        if (stream.backend->lock(start, static_cast<uint32_t>(length), &lock)) {
            music_fill(&g_sound_control, static_cast<int16_t*>(lock.first),
                       static_cast<int32_t>(lock.first_bytes / SOUND_BYTES_PER_FRAME));
            stream.backend->unlock(&lock);
        } else if (g_sound_control.stop_requested) {
            // Nothing was given to the fill routine, so nothing will decode after this.
            g_sound_control.stop_acknowledged = 1;
        }
    }
    stream.filling = false;
}

static std::chrono::steady_clock::duration sound_stop_bound()
{
    const double half_seconds = double(stream.bytes >> 1) / SOUND_FORMAT.bytes_per_second;
    const auto bound = std::chrono::duration<double>(SOUND_STOP_HALVES * half_seconds + 0.1);
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(bound);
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
    }
    log_write("SOUND: stop not acknowledged, going on");
    while (stream.filling) {
    }
}

void sound_close()
{
    sound_stop();
    if (!stream.exists)
        return;
    stream.exists = false;
    while (stream.filling) {
    }
    if (stream.notify_held)
        stream.backend->release_notify();
    stream.notify_held = false;
    stream.backend->release_device();
}
