// Issues made and built with the tool alone, run by the presentation: an author's new issue,
// whose window carries its title and whose key 1 shows the page that `ombrel menu --data`
// names for the first row, equal to `ombrel shot` of that page; and the example issue of
// the tree, every row of whose menu opens its page.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The pages that `ombrel menu --data DIR` names, one a row from the top.
std::vector<int> menu_pages(const std::string& data)
{
    std::vector<int> pages;
    if (std::system((std::string(OMBREL_PATH) + " menu --data " + data + " > menu.txt").c_str()) != 0)
        return pages;
    std::istringstream menu(read_file("menu.txt"));
    int top = 0, height = 0, page = -1;
    while (menu >> top >> height >> page)
        pages.push_back(page);
    return pages;
}

// `ombrel shot` of a page with the water and the background still, as `motion 0` shows it.
std::optional<Picture> still_shot(const std::string& data, int page)
{
    return e2e_shot(data, page, "page" + std::to_string(page) + ".ppm", {"--motion", "0"});
}

TEST(IssueKitE2e, ANewIssueRunsAndKeyOneShowsItsFirstRowsPage)
{
    TempWorkDir dir;
    ASSERT_EQ(e2e_command({OMBREL_PATH, "new", "mine"}), 0);
    ASSERT_EQ(e2e_command({OMBREL_PATH, "build", "mine", "out"}), 0);
    ASSERT_EQ(std::system((std::string(OMBREL_PATH) + " menu --data out > menu.txt").c_str()), 0);
    std::istringstream menu(read_file("menu.txt"));
    int top = 0, height = 0, page = -1;
    ASSERT_TRUE(menu >> top >> height >> page) << read_file("menu.txt");
    const std::optional<Picture> expected = e2e_shot("out", page, "page.ppm");
    ASSERT_TRUE(expected);

    E2eOptions options;
    options.data_dir = fs::absolute("out");
    options.title = "My issue #1";
    E2eRun run(options);
    ASSERT_TRUE(run.start());
    ASSERT_NE(run.find_window(), 0u) << run.describe();
    ASSERT_TRUE(run.wait_for_log("MAIN: set palette")) << run.describe();
    std::this_thread::sleep_for(300ms);
    run.key_down("1");
    std::this_thread::sleep_for(150ms);
    run.key_up("1");
    const bool shown = e2e_wait(
        [&] {
            const std::optional<Picture> seen = run.screenshot_picture();
            return seen && seen->pixels == expected->pixels;
        },
        5s, 100ms);
    EXPECT_TRUE(shown) << "key 1 does not show page " << page << " of the new issue\n" << run.describe();
    ASSERT_TRUE(run.close_window());
    EXPECT_EQ(run.wait_exit(), 0) << run.describe();
    EXPECT_EQ(run.errors(), "");
}

// Harbour Log #1, the tree's example issue: three pages, water on and off, a picture
// background and a picture in a page. With the motion stilled, each row's key shows
// exactly its page's shot, and Escape brings back the cover.
TEST(IssueKitE2e, TheExampleIssueOpensEveryRowOfItsMenu)
{
    TempWorkDir dir;
    ASSERT_EQ(e2e_command({OMBREL_PATH, "build", OMBREL_EXAMPLE_DIR, "out"}, 60s), 0);
    const std::vector<int> pages = menu_pages("out");
    ASSERT_EQ(pages.size(), 3u) << read_file("menu.txt");
    const std::optional<Picture> cover = still_shot("out", int(pages.size()));
    ASSERT_TRUE(cover);

    E2eOptions options;
    options.data_dir = fs::absolute("out");
    options.title = "Harbour Log #1";
    options.prop_config = "motion 0\n";
    E2eRun run(options);
    ASSERT_TRUE(run.start());
    ASSERT_NE(run.find_window(), 0u) << run.describe();
    ASSERT_TRUE(run.wait_for_log("MAIN: set palette")) << run.describe();
    const auto shows = [&](const Picture& expected) {
        return e2e_wait(
            [&] {
                const std::optional<Picture> seen = run.screenshot_picture();
                return seen && seen->pixels == expected.pixels;
            },
            5s, 100ms);
    };
    ASSERT_TRUE(shows(*cover)) << "the cover is not its shot\n" << run.describe();
    for (size_t row = 0; row < pages.size(); ++row) {
        const std::optional<Picture> expected = still_shot("out", pages[row]);
        ASSERT_TRUE(expected);
        const std::string key = std::to_string(row + 1);
        run.key_down(key);
        std::this_thread::sleep_for(150ms);
        run.key_up(key);
        EXPECT_TRUE(shows(*expected)) << "key " << key << " does not show page " << pages[row] << "\n"
                                      << run.describe();
        run.key_down("Escape");
        std::this_thread::sleep_for(150ms);
        run.key_up("Escape");
        EXPECT_TRUE(shows(*cover)) << "Escape on page " << pages[row] << " does not bring back the cover\n"
                                   << run.describe();
    }
    ASSERT_TRUE(run.close_window());
    EXPECT_EQ(run.wait_exit(), 0) << run.describe();
    EXPECT_EQ(run.errors(), "");
}

}  // namespace
