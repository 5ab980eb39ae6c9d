// The music player: decodes the current Ogg Vorbis track with Tremor into the halves that
// the sound stream hands to music_fill (feeder thread), and on the main thread replaces an
// ended track by the other one of MUSIC_TRACKS, in turn; start-up opens the first.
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
};

extern MusicPlayer g_music;

constexpr int MUSIC_TRACK_COUNT = 2;
// Names inside the data folder (g_data_folder, core/file.h).
constexpr const char* MUSIC_TRACKS[MUSIC_TRACK_COUNT] = {"music1.ogg", "music2.ogg"};

// Tracks with more channels than the stream are refused at opening.
constexpr int MUSIC_MAX_CHANNELS = 2;

void music_open(const char* path);
// Opens track `track` of MUSIC_TRACKS from the data folder.
void music_open_track(int32_t track);
void music_fill(SoundControl* control, int16_t* samples, int32_t frames);
void music_next_track();
void music_close();
