// Checks the samples the web back end handed to Web Audio in the sound test against
// Tremor's own decode of the two tracks (run by Node on the test's files):
//   sound_check TRACK1.ogg TRACK2.ogg CAPTURE.raw LEAD_FRAMES
// CAPTURE holds the 16-bit stereo frames played from the start of play. They must be
// LEAD_FRAMES of silence (the ring's two halves, which play before the first refill
// reaches the speaker), then the first track whole from its first frame, then silence,
// then the second track from its first sound to its end at the stream's rate (each frame
// twice for a track below 44100 Hz), which the player turns to after the first's "eof".
// Exit 0 when all of it is there sample for sample.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/stream_frames.h"

namespace {

// The capture's frames from `at` on equal the track's from `from` on, to the track's end.
bool holds(const Frames& capture, size_t at, const Frames& track, size_t from, const char* name)
{
    const size_t length = track.size() - from;
    if (at + length > capture.size()) {
        std::printf("FAIL: the capture ends inside %s (%zu frames of it from capture frame %zu, %zu captured)\n",
                    name, length, at, capture.size());
        return false;
    }
    for (size_t i = 0; i < length; ++i)
        if (capture[at + i] != track[from + i]) {
            std::printf("FAIL: frame %zu of %s is %08x in the decode, %08x at capture frame %zu\n", from + i, name,
                        track[from + i], capture[at + i], at + i);
            return false;
        }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: sound_check TRACK1.ogg TRACK2.ogg CAPTURE.raw LEAD_FRAMES\n");
        return 2;
    }
    const ReferenceTrack first_track = tremor_decode(argv[1]);
    const ReferenceTrack second_track = tremor_decode(argv[2]);
    FILE* file = std::fopen(argv[3], "rb");
    if (first_track.channels != 2 || second_track.channels != 2 || !file) {
        std::fprintf(stderr, "sound_check: cannot read %s, %s or %s as stereo tracks and a capture\n", argv[1],
                     argv[2], argv[3]);
        return 2;
    }
    Frames capture;
    uint32_t frame = 0;
    while (std::fread(&frame, 4, 1, file) == 1)
        capture.push_back(frame);
    std::fclose(file);
    const size_t lead = std::strtoul(argv[4], nullptr, 10);
    const Frames first = stream_frames(first_track);
    const Frames second = stream_frames(second_track);

    const size_t sound = first_sound(capture, 0);
    if (sound < lead) {
        std::printf("FAIL: sound at capture frame %zu, inside the %zu frames of silence before the first refill\n",
                    sound, lead);
        return 1;
    }
    if (!holds(capture, lead, first, 0, "the first track"))
        return 1;
    const size_t after_first = lead + first.size();
    const size_t second_at = first_sound(capture, after_first);
    const size_t second_from = first_sound(second, 0);
    if (!holds(capture, second_at, second, second_from, "the second track"))
        return 1;
    std::printf("OK: %zu frames of silence, the first track's %zu frames, %zu of silence, the second track's %zu "
                "frames from its first sound; %zu frames captured\n",
                lead, first.size(), second_at - after_first, second.size() - second_from, capture.size());
    return 0;
}
