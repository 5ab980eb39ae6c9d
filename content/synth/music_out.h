// The tracks: each score played on the synthesiser, and each of the author's
// recordings brought to the engine's rates, written as the Ogg Vorbis file it names. Called
// by content_build, which draws the pictures meanwhile.
#pragma once
#include "recording.h"
#include "score.h"

#include <string>
#include <thread>
#include <vector>

// Starts one thread a track, which makes it and writes it into out_dir (a score's
// score.file, a recording's recording.file): the tracks share nothing, and a build then
// waits for the longest alone. The caller joins the threads; a track that cannot be made or
// written stops the build with its name.
std::vector<std::thread> music_start(const std::vector<Score>& scores, const std::vector<Recording>& recordings,
                                     const std::string& out_dir);
