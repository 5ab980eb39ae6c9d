// The tracks: each score played on the synthesiser and written as the Ogg Vorbis
// file it names. Called by content_build, which draws the pictures meanwhile.
#pragma once
#include "score.h"

#include <string>
#include <thread>
#include <vector>

// Starts one thread a score, which plays it and writes out_dir/score.file: the tracks share
// nothing, and a build then waits for the longest alone. The caller joins the threads; a
// track that cannot be written stops the build with its name.
std::vector<std::thread> music_start(const std::vector<Score>& scores, const std::string& out_dir);
