// WAV writer; see wav_out.h.
#include "wav_out.h"

#include <sndfile.h>

std::string wav_out(FILE* file, int rate, int channels, const std::vector<float>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    std::fflush(file);
    SNDFILE* sound = sf_open_fd(fileno(file), SFM_WRITE, &info, SF_FALSE);
    if (!sound)
        return sf_strerror(nullptr);
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const bool written = sf_writef_float(sound, samples.data(), frames) == frames;
    const std::string reason = written ? "" : sf_strerror(sound);
    sf_close(sound);
    return reason;
}
