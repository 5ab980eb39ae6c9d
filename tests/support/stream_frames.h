// A decoded track as the sound stream plays it, for tests that compare captured sound
// with Tremor's own decode: stereo frames as 32-bit words, each frame twice for a track
// below the stream's 44100 Hz.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "support/tremor_decode.h"

using Frames = std::vector<uint32_t>;  // one frame: left and right 16-bit samples

inline Frames stream_frames(const ReferenceTrack& track)
{
    Frames decoded(track.samples.size() / 2);
    std::memcpy(decoded.data(), track.samples.data(), decoded.size() * 4);
    if (track.rate >= 44100)
        return decoded;
    Frames doubled;
    for (uint32_t frame : decoded)
        doubled.insert(doubled.end(), {frame, frame});
    return doubled;
}

// The first frame at or after `from` that is not silent, or the end.
inline size_t first_sound(const Frames& frames, size_t from)
{
    while (from < frames.size() && frames[from] == 0)
        ++from;
    return from;
}
