// An author's recordings; see recording.h.
#include "recording.h"

#include "resample.h"

#include <algorithm>
#include <sndfile.h>

namespace {

// Turns a sound file named by a manifest line into stereo samples in two stages. recording_open
// reads the file's properties, checks them and settles the track's rate, name and serial.
// recording_render opens the file again, decodes it whole, resamples where the rates differ, and
// spreads and clamps the result. The Recording carries its manifest line, so both stages report
// failures against it.
constexpr int RECORDING_RATE = 44100;       // the sound card's rate
constexpr int RECORDING_HALF_RATE = 22050;  // played at double speed

[[noreturn]] void recording_fail(const ConfigLine& line, const std::string& reason)
{
    config_fail(line.file, line.number, line.words[1] + ": " + reason);
}

SNDFILE* recording_sf_open(const ConfigLine& line, const std::string& path, SF_INFO& info)
{
    // libsndfile expects the format field to be zero when it opens a file for reading.
    info = SF_INFO{};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    // With no handle to ask, the null argument gives the reason of the last failed open.
    if (!sound)
        recording_fail(line, sf_strerror(nullptr));
    return sound;
}

}  // namespace

bool recording_named(const std::string& name)
{
    // The length test comes first, as size() - 4 would wrap round for a shorter name.
    return !(name.size() >= 4 && name.compare(name.size() - 4, 4, ".txt") == 0);
}

Recording recording_open(const ConfigLine& line, const std::string& source_dir)
{
    Recording recording{line, source_dir + "/" + line.words[1], "", 0, 0};
    SF_INFO info;
    SNDFILE* sound = recording_sf_open(line, recording.path, info);
    // The properties are already in info, so the file is closed before any check can fail.
    sf_close(sound);
    if (info.channels != 1 && info.channels != 2)
        recording_fail(line, std::to_string(info.channels) + " channels; the engine plays mono or stereo");
    if (info.samplerate < 1 || info.samplerate > RESAMPLE_MAX_RATE)
        recording_fail(line, "a rate of " + std::to_string(info.samplerate) + " Hz; the builder takes 1 to " +
                                 std::to_string(RESAMPLE_MAX_RATE));
    if (double(info.frames) > RECORDING_MAX_SECONDS * info.samplerate)
        recording_fail(line, "longer than a track's " + std::to_string(int(RECORDING_MAX_SECONDS)) + " seconds");
    if (info.frames == 0)
        recording_fail(line, "holds no sound");
    // 16000 Hz goes up to 22050, and 32000 Hz up to 44100 rather than losing its treble.
    recording.rate = info.samplerate <= RECORDING_HALF_RATE ? RECORDING_HALF_RATE : RECORDING_RATE;

    const std::string& name = line.words[1];
    // Without a slash, npos + 1 wraps to 0 and the name starts at its beginning.
    const size_t start = name.find_last_of('/') + 1;
    const size_t dot = name.find_last_of('.');
    // A dot before the start belongs to a folder: "v1.2/dawn" has start 5 and dot 2, and gives
    // "dawn.ogg".
    recording.file = name.substr(start, dot == std::string::npos || dot < start ? std::string::npos : dot - start) + ".ogg";
    uint32_t hash = 2166136261u;  // FNV-1a: the same name, the same stream number
    for (char c : recording.file)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // Dropping the top bit keeps the serial from being negative.
    recording.serial = static_cast<int>(hash & 0x7FFFFFFF);
    return recording;
}

std::vector<float> recording_render(const Recording& recording)
{
    SF_INFO info;
    SNDFILE* sound = recording_sf_open(recording.line, recording.path, info);
    const size_t channels = static_cast<size_t>(info.channels);
    std::vector<float> samples;
    std::vector<float> chunk(65536 * channels);
    for (;;) {
        // Counts frames, not single samples. Zero or less ends the loop for both the end and an
        // error; sf_error tells them apart afterwards.
        const sf_count_t got = sf_readf_float(sound, chunk.data(), 65536);
        if (got <= 0)
            break;
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + got * static_cast<sf_count_t>(channels));
    }
    const int error = sf_error(sound);
    // Copied while the handle is still open, since the reason is asked of it.
    const std::string reason = sf_strerror(sound);
    sf_close(sound);
    if (error != SF_ERR_NO_ERROR)
        recording_fail(recording.line, reason);
    if (samples.empty())
        recording_fail(recording.line, "holds no sound");

    if (info.samplerate != recording.rate)
        samples = resample(samples, info.channels, info.samplerate, recording.rate);
    // Mono plays on both sides.
    std::vector<float> stereo(samples.size() / channels * 2);
    // For mono, min(side, 0) picks the one sample for both sides. The clamp is needed because
    // float files and resampling can go beyond full scale.
    for (size_t frame = 0; frame < stereo.size() / 2; frame++)
        for (size_t side = 0; side < 2; side++)
            stereo[frame * 2 + side] = std::clamp(samples[frame * channels + std::min(side, channels - 1)], -1.0f, 1.0f);
    return stereo;
}
