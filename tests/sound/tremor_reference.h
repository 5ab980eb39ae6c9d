// The sound tests' generated tracks, and Tremor's own decode of them as the reference.
#pragma once
#include <string>

#include "support/tremor_decode.h"

inline std::string track_path(const std::string& name)
{
    return std::string(SOUND_TRACKS_DIR) + "/" + name + ".ogg";
}
