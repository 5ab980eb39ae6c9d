// The content builders: the same sources give the same bytes on every run, the build's
// data folder is such a run, and faulty sources stop the build with the file and line.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

int content_run(const std::string& builder, const fs::path& sources, const fs::path& out)
{
    std::string command = builder + " '" + sources.string() + "' '" + out.string() + "' 2> '" +
                          (out.parent_path() / (out.filename().string() + ".err")).string() + "'";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::map<std::string, std::string> content_files(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] = read_file(entry.path());
    return files;
}

void content_build_all(const fs::path& out)
{
    ASSERT_EQ(content_run(CONTENT_PICTURES_PATH, CONTENT_SOURCE_DIR, out), 0);
    ASSERT_EQ(content_run(CONTENT_MUSIC_PATH, CONTENT_SOURCE_DIR, out), 0);
}

TEST(ContentBuild, TwoBuildsGiveTheSameBytesAsTheBuildsData)
{
    TempWorkDir dir;
    content_build_all(dir.path() / "first");
    content_build_all(dir.path() / "second");
    std::map<std::string, std::string> first = content_files(dir.path() / "first");
    std::map<std::string, std::string> second = content_files(dir.path() / "second");
    std::map<std::string, std::string> built = content_files(CONTENT_DATA_DIR);

    const char* expected[] = {"loading.jpg", "water.jpg", "water2.jpg", "font.jpg",   "back1.jpg",
                              "back2.jpg",   "back3.jpg", "back4.jpg",  "back5.jpg",  "cover.jpg",
                              "00.jpg",      "01.jpg",    "02.jpg",     "intro.jpg",  "about.jpg",
                              "music1.ogg",  "music2.ogg"};
    EXPECT_EQ(first.size(), std::size(expected));
    for (const char* name : expected) {
        ASSERT_TRUE(first.count(name)) << name;
        EXPECT_GT(first[name].size(), 1000u) << name;
        EXPECT_TRUE(first[name] == second[name]) << name << " differs between two builds";
        EXPECT_TRUE(first[name] == built[name]) << name << " differs from " << CONTENT_DATA_DIR;
    }
}

struct BrokenSource {
    const char* builder;
    const char* file;      // source file, relative to the content folder
    const char* original;  // text replaced in it
    const char* broken;
    const char* message;   // expected in the error line
};

void PrintTo(const BrokenSource& c, std::ostream* out)
{
    *out << c.file << ": " << c.message;
}

class ContentBrokenSource : public testing::TestWithParam<BrokenSource> {};

TEST_P(ContentBrokenSource, StopsWithTheFileAndTheReason)
{
    const BrokenSource& c = GetParam();
    TempWorkDir dir;
    fs::copy(CONTENT_SOURCE_DIR, dir.path() / "src", fs::copy_options::recursive);
    fs::path file = dir.path() / "src" / c.file;
    std::string text = read_file(file);
    size_t at = text.find(c.original);
    ASSERT_NE(at, std::string::npos) << c.original << " is not in " << c.file;
    text.replace(at, std::string(c.original).size(), c.broken);
    write_file(file, text);

    std::string builder = std::string(c.builder) == "music" ? CONTENT_MUSIC_PATH : CONTENT_PICTURES_PATH;
    EXPECT_EQ(content_run(builder, dir.path() / "src", dir.path() / "out"), 1);
    std::string error = read_file(dir.path() / "out.err");
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentBrokenSource,
    testing::Values(
        // a menu label too tall for its 18-row band
        BrokenSource{"pictures", "layout.txt", "menu         bold     14", "menu         bold     22",
                     "cover.txt:11: menu label 'INTRODUCTION' does not fit its row"},
        BrokenSource{"pictures", "pages/water.txt", "## Two pictures of waves", "@frame 3",
                     "water.txt:5: unknown directive '@frame'"},
        BrokenSource{"pictures", "pages/sound.txt", "arrow 120 64 236 64", "arrow 120 64",
                     "sound.txt:12: 'arrow' needs more values"},
        BrokenSource{"pictures", "backgrounds.txt", "tiles 40 3 0.62", "tiles 48 3 0.62",
                     "the tile size must divide the picture's size"},
        BrokenSource{"pictures", "backgrounds.txt", "#0a3552", "#0a35", "is not a colour"},
        // the cover must stay one screen high
        BrokenSource{"pictures", "pages/cover.txt", "@at 222", "@at 290", "the text runs past the page's 300 rows"},
        BrokenSource{"music", "scores/track1.txt", "e5:1.5 d5:0.5 c5:1 b4:0.5", "e5:1.5 h5:0.5 c5:1 b4:0.5",
                     "'h5' is not a note"},
        BrokenSource{"music", "scores/track2.txt", "play intro waltz", "play intro walts", "no section 'walts'"},
        BrokenSource{"music", "scores/track1.txt", "bass   triangle", "bass   square", "unknown wave 'square'"},
        // three beats do not fill a four-bar section of four beats a bar
        BrokenSource{"music", "scores/track1.txt", "kick_s  kick x:1 -:3", "kick_s  kick x:1 -:2",
                     "pattern 'kick_s' does not fill the section's bars"}));

}  // namespace
