// `ombrel new`, `ombrel build` and `ombrel menu --data`: the starter issue builds as it is
// into a data folder that holds the pictures and the tracks its compiled manifest names,
// which the engine reads back and the menu command lists; the depfile names every source;
// a new issue never overwrites an author's files, and a faulty manifest stops the build at
// its line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "app/issue.h"
#include "app/pages.h"
#include "content/builder/text_out.h"
#include "image/image.h"
#include "support/temp_dir.h"
#include "support/tremor_decode.h"

namespace fs = std::filesystem;

namespace {

int run(const std::string& arguments)
{
    const std::string command = std::string(OMBREL_TOOL_PATH) + " " + arguments + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ToolNewIssue : public testing::Test {
protected:
    TempWorkDir dir;
    void SetUp() override { ASSERT_EQ(run("new 'my issue'"), 0) << read_file("err.txt"); }
};

TEST_F(ToolNewIssue, BuildsIntoTheDataItsManifestNames)
{
    ASSERT_EQ(run("build --depfile data.d 'my issue' data"), 0) << read_file("err.txt");
    Issue issue;
    char reason[256] = "";
    ASSERT_EQ(issue_load("data", &issue, reason, sizeof reason), ISSUE_READ) << reason;

    // A cover over the water with its menu, a first page without the water, a second with it.
    ASSERT_EQ(issue.page_count, 3);
    ASSERT_EQ(issue.menu_count, 2);
    const IssuePage& cover = issue.pages[issue.cover];
    const IssuePage& first = issue.pages[issue.menu_pages[0]];
    const IssuePage& second = issue.pages[issue.menu_pages[1]];
    EXPECT_EQ(cover.water_mode, 1);
    EXPECT_EQ(cover.menu_active, 1);
    EXPECT_EQ(first.water_mode, 0);
    EXPECT_EQ(second.water_mode, 1);
    EXPECT_EQ(first.menu_active + second.menu_active, 0);
    EXPECT_STREQ(issue.title, "My issue #1");
    // A score and the starter's recording, played in turn.
    ASSERT_EQ(issue.track_count, 2);
    EXPECT_STREQ(issue.tracks[1], "harbour.ogg");
    EXPECT_STREQ(second.background, "harbour.jpg");

    std::set<std::string> named{ISSUE_FILE, ISSUE_LOADING_PICTURE, ISSUE_FONT_PICTURE, ISSUE_WATER_PICTURES[0],
                                ISSUE_WATER_PICTURES[1], issue.tracks[0], issue.tracks[1], TEXT_FILE};
    for (int32_t i = 0; i < issue.page_count; ++i) {
        for (const char* picture : {issue.pages[i].background, issue.pages[i].page}) {
            named.insert(picture);
            Image* image = image_load(("data/" + std::string(picture)).c_str(), IMAGE_RGB);
            EXPECT_NE(image, nullptr) << picture;
            image_free(image);
        }
    }
    std::set<std::string> held;
    for (const auto& entry : fs::directory_iterator("data"))
        held.insert(entry.path().filename().string());
    EXPECT_EQ(held, named);
    for (int32_t i = 0; i < issue.track_count; ++i) {
        const ReferenceTrack track = tremor_decode("data/" + std::string(issue.tracks[i]));
        EXPECT_EQ(track.channels, 2) << issue.tracks[i];
        EXPECT_GT(track.samples.size(), size_t(track.rate) * 2 * 10) << issue.tracks[i] << ": ten seconds at least";
    }

    // The menu command lists the rows the engine opens, from the top.
    ASSERT_EQ(run("menu --data data"), 0) << read_file("err.txt");
    std::ostringstream rows;
    for (int32_t row = 0; row < issue.menu_count; ++row)
        rows << menu_row_top(row) << " " << MENU_ROW_HEIGHT << " " << issue.menu_pages[row] << "\n";
    EXPECT_EQ(read_file("out.txt"), rows.str());

    // The shot tool draws the issue's own pages, and only those.
    for (int32_t page = 0; page < issue.page_count; ++page)
        EXPECT_EQ(run("shot --data data --page " + std::to_string(page) + " shot.ppm"), 0) << read_file("err.txt");
    EXPECT_EQ(run("shot --data data --page " + std::to_string(issue.page_count) + " shot.ppm"), 2);
    EXPECT_EQ(read_file("err.txt"), "ombrel shot: data holds pages 0 to " + std::to_string(issue.page_count - 1) +
                                        ", not " + std::to_string(issue.page_count) + "\n");

    // The depfile makes the manifest depend on every source, blanks escaped.
    const std::string depfile = read_file("data.d");
    EXPECT_EQ(depfile.rfind("data/issue.dat:", 0), 0u) << depfile;
    for (const char* source : {"issue.txt", "layout.txt", "backgrounds.txt", "pages/cover.txt", "pages/first.txt",
                               "pages/second.txt", "scores/theme.txt", "pictures/harbour.png",
                               "recordings/harbour.wav"})
        EXPECT_NE(depfile.find(std::string("my\\ issue/") + source), std::string::npos) << source << "\n" << depfile;
}

TEST_F(ToolNewIssue, NeverWritesIntoAFolderThatHoldsFiles)
{
    write_file("my issue/issue.txt", "an author's own manifest\n");
    EXPECT_EQ(run("new 'my issue'"), 1);
    EXPECT_EQ(read_file("err.txt"), "ombrel new: my issue: already holds files; a new issue needs a new folder\n");
    EXPECT_EQ(read_file("my issue/issue.txt"), "an author's own manifest\n");
    fs::create_directory("empty");
    EXPECT_EQ(run("new empty"), 0) << read_file("err.txt");
    EXPECT_TRUE(fs::exists("empty/issue.txt"));
}

// The starter's own lines, broken: the build stops at the line with its reason and writes
// no manifest.
TEST_F(ToolNewIssue, AFaultyManifestStopsTheBuildAtItsLine)
{
    const std::string manifest = read_file("my issue/issue.txt");
    const struct {
        const char* original;
        const char* broken;
        const char* message;
    } cases[] = {
        {"page  first.txt   first.jpg   back4  off  \"THE FIRST PAGE\"\n"
         "page  second.txt  second.jpg  harbour  on  \"THE SECOND PAGE\"",
         "", "issue.txt: the manifest has no page line"},
        {"cover cover.txt   cover.jpg   back1  on", "cover cover.txt cover.jpg back1",
         "issue.txt:11: a cover line is: cover SOURCE PICTURE BACKGROUND on|off"},
        {"cover cover.txt   cover.jpg   back1  on",
         "cover cover.txt cover.jpg back1 on\ncover cover.txt cover.jpg back1 on",
         "issue.txt:12: a second 'cover' line; the first is line 11"},
        {"title \"My issue #1\"", "title", "issue.txt:6: a title line is: title \"TEXT\""},
        {"\"THE FIRST PAGE\"", "\"\"", "issue.txt:16: a menu label needs a text"},
    };
    for (const auto& c : cases) {
        std::string text = manifest;
        const size_t at = text.find(c.original);
        ASSERT_NE(at, std::string::npos) << c.original;
        write_file("my issue/issue.txt", text.replace(at, std::string(c.original).size(), c.broken));
        EXPECT_EQ(run("build 'my issue' data"), 1) << c.broken;
        EXPECT_NE(read_file("err.txt").find(c.message), std::string::npos) << read_file("err.txt");
        EXPECT_FALSE(fs::exists("data/issue.dat")) << c.broken;
    }
}

TEST(ToolMenuData, TheFixedTableWithoutAManifestAndTheReasonForADamagedOne)
{
    TempWorkDir dir;
    ASSERT_EQ(run("menu"), 0);
    const std::string fixed = read_file("out.txt");
    fs::create_directory("data");
    ASSERT_EQ(run("menu --data data"), 0) << read_file("err.txt");
    EXPECT_EQ(read_file("out.txt"), fixed) << "a data folder without a compiled manifest runs the fixed table";
    write_file("data/issue.dat", "ombrel issue 1\ntitle x\ncover 0\n");
    EXPECT_EQ(run("menu --data data"), 1);
    EXPECT_EQ(read_file("err.txt"),
              "ombrel menu: data/issue.dat:3: an issue has a cover and at least one page beside it\n");
}

}  // namespace
