// Which parts of the data a saved source touches in `ombrel preview`: each kind of source
// widens the next build by its own parts and no more (a page's source never plays the
// music again), files that are none of the sources touch nothing, and the paths of
// changes and of sources meet in one form however they were written.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tools/preview_select.h"

namespace {

// One small issue with every kind of source. A page or score pairs its full path, which a change
// is matched by, with the short name that the selection collects.
PreviewSources preview_fixture()
{
    PreviewSources sources;
    sources.manifest = "/issue/issue.txt";
    sources.look = {"/issue/layout.txt", "/issue/backgrounds.txt"};
    sources.pages = {{"/issue/pages/cover.txt", "cover.txt"}, {"/issue/pages/first.txt", "first.txt"}};
    sources.scores = {{"/issue/scores/theme.txt", "theme.txt"}};
    sources.others = {"/fonts/sans.ttf"};
    return sources;
}

// A changed path, the answer expected from preview_select, and the parts expected to be selected
// after that single change.
struct SelectCase {
    const char* path;
    bool touched;
    bool scenery;
    bool every_page;
    std::set<std::string> pages;
    bool every_track;
    std::set<std::string> scores;
};

// The manifest widens to every page but leaves the scenery alone, the look files add the scenery,
// and the font also adds every track. The last three rows are near misses: a stranger in the pages
// folder, an editor's swap file whose name contains a page's, and a page's name in the wrong
// folder. Matching by folder or by file name alone would fail on them.
const SelectCase SELECT_CASES[] = {
    {"/issue/issue.txt", true, false, true, {}, false, {}},
    {"/issue/layout.txt", true, true, true, {}, false, {}},
    {"/issue/backgrounds.txt", true, true, true, {}, false, {}},
    {"/issue/pages/first.txt", true, false, false, {"first.txt"}, false, {}},
    {"/issue/pages/cover.txt", true, false, false, {"cover.txt"}, false, {}},
    {"/issue/scores/theme.txt", true, false, false, {}, false, {"theme.txt"}},
    {"/fonts/sans.ttf", true, true, true, {}, true, {}},
    {"/issue/pages/notes.txt", false, false, false, {}, false, {}},
    {"/issue/pages/.first.txt.swp", false, false, false, {}, false, {}},
    {"/issue/first.txt", false, false, false, {}, false, {}},
};

TEST(PreviewSelect, EachSourceSelectsWhatItTouches)
{
    const PreviewSources sources = preview_fixture();
    for (const SelectCase& change : SELECT_CASES) {
        // Made anew for each case, so that no part selected by an earlier path is left in it. The
        // folder given here must come through unchanged as `kept`.
        ContentSelection parts = preview_nothing("/preview/data");
        EXPECT_EQ(preview_select(sources, change.path, parts), change.touched) << change.path;
        EXPECT_EQ(parts.scenery, change.scenery) << change.path;
        EXPECT_EQ(parts.every_page, change.every_page) << change.path;
        EXPECT_EQ(parts.pages, change.pages) << change.path;
        EXPECT_EQ(parts.every_track, change.every_track) << change.path;
        EXPECT_EQ(parts.scores, change.scores) << change.path;
        EXPECT_EQ(parts.kept, "/preview/data") << change.path;
    }
}

// One selection takes four changes in turn. The file that is no source comes second, so it must
// neither drop the page selected before it nor stop the later ones from being added. Two single
// pages must not turn into every page.
TEST(PreviewSelect, ChangesTogetherWidenTheSelectionTogether)
{
    const PreviewSources sources = preview_fixture();
    ContentSelection parts = preview_nothing("/preview/data");
    for (const char* path : {"/issue/pages/first.txt", "/issue/pages/notes.txt", "/issue/scores/theme.txt",
                             "/issue/pages/cover.txt"})
        preview_select(sources, path, parts);
    EXPECT_FALSE(parts.scenery);
    EXPECT_FALSE(parts.every_page);
    EXPECT_EQ(parts.pages, (std::set<std::string>{"cover.txt", "first.txt"}));
    EXPECT_FALSE(parts.every_track);
    EXPECT_EQ(parts.scores, (std::set<std::string>{"theme.txt"}));
}

// Covers dot and dot-dot steps, doubled slashes and a trailing slash, which goes except where the
// path is the root itself.
TEST(PreviewSelect, PathsMeetInOneForm)
{
    // Relative paths are expected to start from the current folder, so the expected forms are
    // built from it when the test runs.
    const std::string here = std::filesystem::current_path().string();
    const struct {
        const char* written;
        std::string normal;
    } cases[] = {
        {"/issue/pages/../pages/./first.txt", "/issue/pages/first.txt"},
        {"/issue//pages/first.txt", "/issue/pages/first.txt"},
        {"/issue/", "/issue"},
        {"/", "/"},
        {"mine", here + "/mine"},
        {"mine/", here + "/mine"},
        {"./mine/pages/", here + "/mine/pages"},
    };
    for (const auto& path : cases)
        EXPECT_EQ(preview_path(path.written), path.normal) << path.written;
}

}  // namespace
