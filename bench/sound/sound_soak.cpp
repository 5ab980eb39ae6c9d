// A real-time run of the stream on the SDL back end, as the presentation drives it: the
// stream and the music open at start, the main loop looks for a track change every frame.
// Prints the halves played and the underruns (halves the device entered that were not
// refilled since they last played). Runs in a directory with data/ and an optional
// prop_config.   sound_soak SECONDS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "core/prop.h"
#include "sound/audio_sdl.h"
#include "sound/music.h"
#include "sound/sound.h"

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 600;
    prop_read("prop_config");
    const uint32_t bytes = sound_buffer_bytes(prop_get(PROP_BUFFER));
    sound_open();
    sound_start();
    music_open_track(0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int tracks = 1;
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        if (!g_music.playing)
            ++tracks;
        music_next_track();
    }
    const uint32_t halves = audio_sdl_halves_played();
    const uint32_t underruns = audio_sdl_underruns();
    sound_close();
    music_close();
    std::printf("buffer %u bytes, %.0f s: %u halves played (%.1f expected), %u underruns, %d tracks started\n",
                bytes, seconds, halves, seconds * 176400.0 / (bytes / 2), underruns, tracks);
    return underruns == 0 && halves > 0 ? 0 : 1;
}
