// Test helper run under Wine: does a capture of the sound output (raw 16-bit stereo at
// 44100 Hz, as the null sink's monitor records it) hold a track from its first frame on?
//   sound_check TRACK.ogg CAPTURE.raw MIN_SECONDS
// The track is decoded with the same Tremor the program links, at the stream's rate (a
// 22050 Hz track has every frame doubled, as the player does). The capture starts with
// the silence played while the pictures load, so the track is aligned on the first loud
// frame and then on the best match near it. The sound server's float path may move a
// sample by a step or two; larger differences are faults. Prints what it found; exit 0
// when at least MIN_SECONDS of the track, from its start, match without a break.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tremor/ivorbisfile.h>
#include <vector>

static constexpr long STREAM_RATE = 44100;
static constexpr int LOUD = 256;
static constexpr int TOLERANCE = 2;
static constexpr long SEARCH_FRAMES = 4096;

static bool decode_track(const char* path, std::vector<short>& samples)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    OggVorbis_File track;
    if (ov_open(file, &track, nullptr, 0) < 0) {
        std::fclose(file);
        return false;
    }
    const vorbis_info* info = ov_info(&track, -1);
    const bool doubled = info->rate < STREAM_RATE;
    if (info->channels != 2 || (info->rate != STREAM_RATE && info->rate * 2 != STREAM_RATE)) {
        std::fprintf(stderr, "sound_check: %s: %d channels at %ld Hz not handled\n", path, info->channels,
                     info->rate);
        ov_clear(&track);
        return false;
    }
    char buffer[8192];
    int section = 0;
    long bytes;
    while ((bytes = ov_read(&track, buffer, sizeof buffer, &section)) > 0) {
        const short* decoded = reinterpret_cast<const short*>(buffer);
        for (long i = 0; i + 1 < bytes / 2; i += 2) {
            for (int copy = 0; copy < (doubled ? 2 : 1); ++copy) {
                samples.push_back(decoded[i]);
                samples.push_back(decoded[i + 1]);
            }
        }
    }
    ov_clear(&track);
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

// Sum of absolute differences over `frames` frames of the track from `track_at`, against
// the capture from `capture_at`; past the end of either counts as a full mismatch.
static long long distance(const std::vector<short>& track, long track_at, const std::vector<short>& capture,
                          long capture_at, long frames)
{
    long long sum = 0;
    for (long i = 0; i < 2 * frames; ++i) {
        const long t = 2 * track_at + i;
        const long c = 2 * capture_at + i;
        if (c < 0 || c >= static_cast<long>(capture.size()) || t >= static_cast<long>(track.size()))
            sum += 65536;
        else
            sum += std::abs(track[t] - capture[c]);
    }
    return sum;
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
    const long min_frames = static_cast<long>(std::atof(argv[3]) * STREAM_RATE);
    const long track_loud = first_loud_frame(track);
    const long capture_loud = first_loud_frame(capture);
    std::printf("track %zu frames, capture %zu frames, first loud frame %ld in the track, %ld in the capture\n",
                track.size() / 2, capture.size() / 2, track_loud, capture_loud);
    if (track_loud < 0 || capture_loud < 0) {
        std::printf("FAIL: no sound\n");
        return 1;
    }

    const long window = STREAM_RATE / 10;
    const long guess = capture_loud - track_loud;
    long best = guess;
    long long best_distance = -1;
    for (long offset = guess - SEARCH_FRAMES; offset <= guess + SEARCH_FRAMES; ++offset) {
        const long long d = distance(track, track_loud, capture, track_loud + offset, window);
        if (best_distance < 0 || d < best_distance) {
            best_distance = d;
            best = offset;
        }
    }

    long matched = 0;
    int worst = 0;
    for (long frame = 0; frame < static_cast<long>(track.size() / 2); ++frame) {
        const long c = 2 * (frame + best);
        if (c < 0 || c + 1 >= static_cast<long>(capture.size()))
            break;
        const int d = std::max(std::abs(track[2 * frame] - capture[c]), std::abs(track[2 * frame + 1] - capture[c + 1]));
        if (d > TOLERANCE) {
            worst = d;
            break;
        }
        matched = frame + 1;
    }
    std::printf("track starts at capture frame %ld; %ld frames (%.2f s) match from the start", best, matched,
                double(matched) / STREAM_RATE);
    if (worst)
        std::printf(", then a difference of %d", worst);
    std::printf("\n");
    if (best < 0 || matched < min_frames) {
        std::printf("FAIL: fewer than %ld matching frames\n", min_frames);
        return 1;
    }
    std::printf("OK\n");
    return 0;
}
