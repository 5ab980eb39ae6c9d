// What the sound stream and the music player that fills it both need: the size of a
// frame of the stream and the record of the stop handshake between them. sound.h and
// music.h include this; the player does not include the stream's own header.
#pragma once
#include <atomic>
#include <cstdint>

// Shared by the stream (main thread) and the fill routine (feeder thread).
struct SoundControl {
    std::atomic<int32_t> stop_requested;
    std::atomic<int32_t> stop_acknowledged;
};

// 16-bit stereo.
constexpr uint32_t SOUND_BYTES_PER_FRAME = 4;
