// The tracks; see music_out.h.
#include "music_out.h"

#include "config.h"
#include "synth.h"
#include "vorbis_out.h"

#include <cstdio>

namespace {

// A track's samples (left and right interleaved) as the Ogg Vorbis file at `path`; stops
// the build when the encoder refuses the stream or the file cannot be written.
void music_write(const std::string& path, const VorbisOutStream& stream, const std::vector<float>& samples)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        content_fail("cannot write " + path);
    const VorbisOutResult result = vorbis_out_encode(file, stream, samples);
    // Closed before any result is looked at, so each failure below finds the file closed, and a
    // failed final flush counts as a failed write.
    const bool closed = std::fclose(file) == 0;
    if (result == VORBIS_OUT_REFUSED) {
        // Takes away the file opened above, so a refused stream leaves no broken track behind.
        std::remove(path.c_str());
        content_fail(path + ": the encoder refuses rate " + std::to_string(stream.rate));
    }
    if (result != VORBIS_OUT_WRITTEN || !closed)
        content_fail("cannot write " + path);
}

}  // namespace

// The threads come back still joinable: each must be joined before its std::thread is destroyed,
// or the program terminates.
std::vector<std::thread> music_start(const std::vector<Score>& scores, const std::vector<Recording>& recordings,
                                     const std::string& out_dir)
{
    std::vector<std::thread> players;
    // Each thread holds its own copy of the score and folder, because it may outlive this call and
    // its arguments.
    for (const Score& score : scores)
        players.emplace_back([out_dir, score] {
            const VorbisOutStream stream{.channels = 2,
                                         .rate = score.rate,
                                         .quality = static_cast<float>(score.quality),
                                         .serial = score.serial,
                                         .tags = {{"TITLE", score.title}, {"ARTIST", "Ombrel"}}};
            // The samples are made before music_write opens the file, so a track that fails while
            // being made does not touch an earlier output.
            music_write(out_dir + "/" + score.file, stream, synth_render(score));
        });
    for (const Recording& recording : recordings)
        players.emplace_back([out_dir, recording] {
            // The title is the file name less its last four characters, relying on the ".ogg" that
            // recording_open appends: "dawn.ogg" is titled "dawn".
            const VorbisOutStream stream{.channels = 2,
                                         .rate = recording.rate,
                                         .quality = RECORDING_QUALITY,
                                         .serial = recording.serial,
                                         .tags = {{"TITLE", recording.file.substr(0, recording.file.size() - 4)}}};
            music_write(out_dir + "/" + recording.file, stream, recording_render(recording));
        });
    return players;
}
