// Test helper run under Wine: does a capture of the sound output (raw 16-bit stereo at
// 44100 Hz, as the null sink's monitor records it) hold a track from its first frame on?
//   sound_check TRACK.ogg CAPTURE.raw MIN_SECONDS
// The track is decoded with the same Tremor the program links (support/tremor_decode.h),
// at the stream's rate (a 22050 Hz track has every frame doubled, as the player does).
// The capture starts with the silence played while the pictures load, so the track's
// first loud frame is looked for near the capture's first loud frame. From there the
// track is followed chunk by chunk: each chunk must turn up, sample for sample, right
// after the previous one. Wine's mixer now and then drops or repeats a little when it
// falls behind the device, so a chunk may sit up to a chunk's length away; a chunk torn
// by such a slip counts as missed. The sound server's float path may move a sample by a
// step or two; larger differences are faults.
// Exit 0 when the track's first chunk is there, at least MIN_SECONDS of the track match
// and no more than one chunk in twenty is missed.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "support/stream_frames.h"

static constexpr long STREAM_RATE = 44100;
static constexpr int LOUD = 256;
static constexpr int TOLERANCE = 2;
static constexpr long CHUNK_FRAMES = STREAM_RATE / 20;
// How far from its expected place the first chunk, and each later one, is looked for.
static constexpr long START_SEARCH_FRAMES = 4096;
static constexpr long DRIFT_FRAMES = CHUNK_FRAMES;

// The track as the stream plays it, in interleaved samples.
static bool decode_track(const char* path, std::vector<short>& samples)
{
    const ReferenceTrack track = tremor_decode(path);
    if (track.channels == 0)
        return false;
    if (track.channels != 2 || (track.rate != STREAM_RATE && track.rate * 2 != STREAM_RATE)) {
        std::fprintf(stderr, "sound_check: %s: %d channels at %ld Hz not handled\n", path, track.channels,
                     track.rate);
        return false;
    }
    const Frames frames = stream_frames(track);
    samples.resize(frames.size() * 2);
    std::memcpy(samples.data(), frames.data(), frames.size() * 4);
    return true;
}

static bool read_capture(const char* path, std::vector<short>& samples)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    short buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, sizeof(short), 4096, file)) > 0)
        samples.insert(samples.end(), buffer, buffer + count);
    std::fclose(file);
    samples.resize(samples.size() & ~size_t{1});
    return true;
}

static long first_loud_frame(const std::vector<short>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(samples[i]) >= LOUD)
            return static_cast<long>(i / 2);
    return -1;
}

static long last_loud_frame(const std::vector<short>& samples)
{
    for (size_t i = samples.size(); i > 0; --i)
        if (std::abs(samples[i - 1]) >= LOUD)
            return static_cast<long>((i - 1) / 2);
    return -1;
}

// Largest sample difference over a chunk of the track at `track_at` against the capture
// at `capture_at`; 65536 when the chunk does not lie inside both.
static int chunk_difference(const std::vector<short>& track, long track_at, const std::vector<short>& capture,
                            long capture_at, int give_up_above)
{
    if (track_at < 0 || capture_at < 0 || 2 * (track_at + CHUNK_FRAMES) > static_cast<long>(track.size()) ||
        2 * (capture_at + CHUNK_FRAMES) > static_cast<long>(capture.size()))
        return 65536;
    int worst = 0;
    for (long i = 0; i < 2 * CHUNK_FRAMES; ++i) {
        worst = std::max(worst, std::abs(track[2 * track_at + i] - capture[2 * capture_at + i]));
        if (worst > give_up_above)
            break;
    }
    return worst;
}

// The capture position within `radius` frames of `around` where the track's chunk at
// `track_at` matches within the tolerance, or -1.
static long find_chunk(const std::vector<short>& track, long track_at, const std::vector<short>& capture,
                       long around, long radius)
{
    for (long step = 0; step <= radius; ++step) {
        for (long at : {around - step, around + step}) {
            if (chunk_difference(track, track_at, capture, at, TOLERANCE) <= TOLERANCE)
                return at;
        }
    }
    return -1;
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: sound_check TRACK.ogg CAPTURE.raw MIN_SECONDS\n");
        return 2;
    }
    std::vector<short> track;
    std::vector<short> capture;
    if (!decode_track(argv[1], track) || !read_capture(argv[2], capture)) {
        std::fprintf(stderr, "sound_check: cannot read %s or %s\n", argv[1], argv[2]);
        return 2;
    }
    const double min_seconds = std::atof(argv[3]);
    const long track_loud = first_loud_frame(track);
    const long capture_loud = first_loud_frame(capture);
    const long capture_end = last_loud_frame(capture);
    std::printf("track %zu frames, capture %zu frames, first loud frame %ld in the track, %ld in the capture\n",
                track.size() / 2, capture.size() / 2, track_loud, capture_loud);
    if (track_loud < 0 || capture_loud < 0) {
        std::printf("FAIL: no sound\n");
        return 1;
    }

    long capture_at = find_chunk(track, track_loud, capture, capture_loud, START_SEARCH_FRAMES);
    if (capture_at < 0) {
        std::printf("FAIL: the capture does not begin with the track's first %ld frames\n", CHUNK_FRAMES);
        return 1;
    }
    const long start = capture_at;
    long matched = 0;
    long missed = 0;
    long slipped = 0;
    std::vector<std::pair<long, long>> misses;  // track frame, capture frame: told when the check fails
    const long track_end = static_cast<long>(track.size() / 2);
    for (long track_at = track_loud; track_at + CHUNK_FRAMES <= track_end && capture_at + CHUNK_FRAMES <= capture_end;
         track_at += CHUNK_FRAMES) {
        const long found = find_chunk(track, track_at, capture, capture_at, DRIFT_FRAMES);
        if (found < 0) {
            if (misses.size() < 8)
                misses.emplace_back(track_at, capture_at);
            ++missed;
            capture_at += CHUNK_FRAMES;
            continue;
        }
        slipped += std::abs(capture_at - found);
        ++matched;
        capture_at = found + CHUNK_FRAMES;
    }
    const double matched_seconds = double(matched * CHUNK_FRAMES) / STREAM_RATE;
    std::printf("the track's frame %ld is capture frame %ld; %.2f s of it match in %ld chunks, %ld chunks missed, "
                "slips of %ld frames in all\n",
                track_loud, start, matched_seconds, matched, missed, slipped);
    if (matched_seconds < min_seconds || missed * 20 > matched + missed) {
        for (const auto& [track_frame, capture_frame] : misses)
            std::printf("not found: the track's frames from %ld, near capture frame %ld\n", track_frame, capture_frame);
        std::printf("FAIL: fewer than %.2f s matching, or more than one chunk in twenty missed\n", min_seconds);
        return 1;
    }
    std::printf("OK\n");
    return 0;
}
