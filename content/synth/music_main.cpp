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
            vorbis_out_write(out + "/" + score.file, score, synth_render(score));
        });
    for (std::thread& player : players)
        player.join();
    return 0;
}
