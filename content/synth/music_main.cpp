// content_music SOURCE_DIR OUT_DIR: plays every score of SOURCE_DIR/scores on the
// synthesiser and writes each as the Ogg Vorbis file the score names into OUT_DIR.
#include "config.h"
#include "score.h"
#include "synth.h"
#include "vorbis_out.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <thread>

// A score's samples (left and right interleaved) as the Ogg Vorbis file at `path`; stops
// the build when the encoder refuses the score or the file cannot be written.
static void music_write(const std::string& path, const Score& score, const std::vector<float>& samples)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        content_fail("cannot write " + path);
    const VorbisOutStream stream{.channels = 2,
                                 .rate = score.rate,
                                 .quality = static_cast<float>(score.quality),
                                 .serial = score.serial,
                                 .tags = {{"TITLE", score.title}, {"ARTIST", "Ombrel"}}};
    const VorbisOutResult result = vorbis_out_encode(file, stream, samples);
    const bool closed = std::fclose(file) == 0;
    if (result == VORBIS_OUT_REFUSED) {
        std::remove(path.c_str());
        content_fail(path + ": the encoder refuses rate " + std::to_string(score.rate));
    }
    if (result != VORBIS_OUT_WRITTEN || !closed)
        content_fail("cannot write " + path);
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: content_music SOURCE_DIR OUT_DIR\n");
        return 2;
    }
    std::string out = argv[2];
    std::error_code error;
    std::filesystem::create_directories(out, error);
    if (error)
        content_fail("cannot make " + out);
    std::vector<std::string> scores;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(argv[1]) + "/scores"))
        if (entry.path().extension() == ".txt")
            scores.push_back(entry.path().string());
    std::sort(scores.begin(), scores.end());
    if (scores.empty())
        content_fail(std::string("no scores in ") + argv[1] + "/scores");
    // Each score is played and encoded on a thread of its own: the tracks share nothing,
    // and a build then waits for the longest alone.
    std::vector<std::thread> players;
    for (const std::string& path : scores)
        players.emplace_back([&out, path] {
            Score score = score_read(path);
            music_write(out + "/" + score.file, score, synth_render(score));
        });
    for (std::thread& player : players)
        player.join();
    return 0;
}
