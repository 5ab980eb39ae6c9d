// The sound output stream: one looping buffer of two halves at 44100 Hz, 16 bits, two
// channels, refilled half by half through music_fill on a feeder thread of its own.
// The main thread calls sound_open and sound_start at start-up and sound_close at shutdown.
#pragma once
#include <cstdint>

#include "sound/audio.h"
#include "sound/sound_types.h"

extern SoundControl g_sound_control;

constexpr int32_t SOUND_DEFAULT_FRAMES = 16384;
// Smallest and largest "buffer" values in frames; a value is taken into this range and
// rounded up to a multiple of 4 frames so that each half holds an even number of frames.
// The largest gives halves of one second each: more than any sound card asks for, and
// short enough that sound starts and stops within a second.
constexpr int32_t SOUND_MIN_FRAMES = 256;
constexpr int32_t SOUND_MAX_FRAMES = 2 * 44100;
// The whole fill path runs on the feeder's stack, the decoder included.
constexpr uint32_t SOUND_THREAD_STACK = 128 * 1024;
// The stop handshake writes its line at this check of the acknowledgement. The checks
// before it yield the processor, the later ones each sleep SOUND_STOP_SLEEP_MS.
constexpr uint32_t SOUND_SPIN_NOTE = 65000;
constexpr int SOUND_STOP_SLEEP_MS = 1;
// The stop handshake gives up after this many half-buffer playing times (at most four
// seconds and a tenth, with the largest buffer).
constexpr int SOUND_STOP_HALVES = 4;

// Buffer length in bytes for a "buffer" property value (-1 when unset).
uint32_t sound_buffer_bytes(int32_t buffer_property);

void sound_open();
void sound_start();
void sound_stop();
void sound_close();
void sound_thread();
void sound_fill_half(int event_index);

// Checks the stop handshake has counted over the run, for diagnostics.
uint32_t sound_spin_count();

// Chooses the back end for the next sound_open; the platform's own is used by default.
void sound_set_backend(const AudioBackEnd* backend);
// A silent sound_open opens no device and shows no box: the run goes on as without a
// device (the command line's --nosound).
void sound_set_silent(bool silent);
