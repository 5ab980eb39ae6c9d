#include "sound/music.h"

#include <cstring>

#include "core/file.h"
#include "core/log.h"

MusicPlayer g_music;

static constexpr long MUSIC_STREAM_RATE = 44100;

// Only a regular file is opened: a FIFO in a track's place would wait for a writer.
void music_open(const char* path)
{
    FILE* file = file_open(path, FILE_READ);
    if (file && ov_open(file, &g_music.decoder, nullptr, 0) < 0) {
        std::fclose(file);
        file = nullptr;
    }
    g_music.file = file;
    g_music.info = file ? ov_info(&g_music.decoder, -1) : nullptr;
    // More channels than two would not fit whole frames into every request: the decoder
    // then reports an end of stream for the last few bytes of each half.
    if (file && (!g_music.info || g_music.info->channels > MUSIC_MAX_CHANNELS)) {
        ov_clear(&g_music.decoder);
        g_music.file = nullptr;
        g_music.info = nullptr;
    }
    if (g_music.file)
        g_music.playing.store(1, std::memory_order_release);
}

void music_set_tracks(const char* const* names, int32_t count)
{
    g_music.tracks = names;
    g_music.track_count = count;
}

void music_open_track(int32_t track)
{
    if (track < 0 || track >= g_music.track_count)
        return;
    char path[4096];
    file_data_path(g_music.tracks[track], path, sizeof path);
    music_open(path);
}

// Frames 2k and 2k + 1 both take input frame k; working down from the end lets input and
// output share the buffer.
static void music_double(int16_t* samples, int32_t input_frames)
{
    for (int32_t k = input_frames - 1; k >= 0; --k) {
        const int16_t left = samples[2 * k];
        const int16_t right = samples[2 * k + 1];
        samples[4 * k] = samples[4 * k + 2] = left;
        samples[4 * k + 1] = samples[4 * k + 3] = right;
    }
}

void music_fill(SoundControl* control, int16_t* samples, int32_t frames)
{
    if (frames <= 0)
        return;
    std::memset(samples, 0, static_cast<size_t>(frames) * SOUND_BYTES_PER_FRAME);
    if (control->stop_requested) {
        control->stop_acknowledged = 1;
        return;
    }
    if (!g_music.playing.load(std::memory_order_acquire))
        return;
    const bool doubled = g_music.info->rate < MUSIC_STREAM_RATE;
    // An odd frame count leaves its last frame silent rather than asking half a frame.
    const int32_t decoded_frames = doubled ? frames / 2 : frames;
    char* out = reinterpret_cast<char*>(samples);
    int outstanding = static_cast<int>(decoded_frames * SOUND_BYTES_PER_FRAME);
    while (outstanding > 0) {
        int section = 0;
        const long result = ov_read(&g_music.decoder, out, outstanding, &section);
        if (result == 0) {
            g_music.playing.store(0, std::memory_order_release);
            break;
        }
        if (result < 0 || result >= outstanding)
            break;
        out += result;
        outstanding -= static_cast<int>(result);
    }
    if (doubled)
        music_double(samples, decoded_frames);
}

static void music_release_track()
{
    if (!g_music.file)
        return;
    ov_clear(&g_music.decoder);
    g_music.file = nullptr;
    g_music.info = nullptr;
}

void music_next_track()
{
    if (g_music.playing.load(std::memory_order_acquire))
        return;
    log_write("eof");
    g_music.track = g_music.track_count > 0 ? (g_music.track + 1) % g_music.track_count : 0;
    music_release_track();
    music_open_track(g_music.track);
}

void music_close()
{
    g_music.playing.store(0, std::memory_order_release);
    music_release_track();
}
