// Diagnostics of the SDL2 audio back end, for the soak run, counted from the last open.
// Close writes the count of underruns to standard error when it is not 0.
#pragma once
#include <cstdint>

// Times the device entered a half that had not been refilled since it was last played.
uint32_t audio_sdl_underruns();
// Halves the device has played to their end.
uint32_t audio_sdl_halves_played();
