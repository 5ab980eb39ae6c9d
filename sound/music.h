// The music player: decodes the current Ogg Vorbis track with Tremor into the halves that
// the sound stream hands to music_fill (feeder thread), and on the main thread replaces an
// ended track by the next one of its play list, in turn; start-up hands the list over and
// opens the first.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <tremor/ivorbisfile.h>

#include "sound/sound_types.h"

// `playing` hands file, decoder and info between the threads: the main thread touches them
// only while it is clear and sets it last (release); the feeder reads them only after
// finding it set (acquire) and not after clearing it.
struct MusicPlayer {
    FILE* file;
    OggVorbis_File decoder;
    vorbis_info* info;
    std::atomic<int32_t> playing;
    int32_t track;
    // The play list: names inside the data folder (g_data_folder, core/file.h), kept by
    // the caller of music_set_tracks.
    const char* const* tracks;
    int32_t track_count;
};

extern MusicPlayer g_music;

// Tracks with more channels than the stream are refused at opening.
constexpr int MUSIC_MAX_CHANNELS = 2;

void music_open(const char* path);
// The tracks played in turn, `count` names that stay valid while the music plays.
void music_set_tracks(const char* const* names, int32_t count);
// Opens track `track` of the play list from the data folder; nothing outside it.
void music_open_track(int32_t track);
void music_fill(SoundControl* control, int16_t* samples, int32_t frames);
void music_next_track();
void music_close();
