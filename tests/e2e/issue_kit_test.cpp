// An author's new issue, made and built with the tool alone, run by the presentation: the
// window carries the issue's title, and key 1 on its cover shows the page that
// `ombrel menu --data` names for the first row, equal to `ombrel shot` of that page.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "harness.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(IssueKitE2e, ANewIssueRunsAndKeyOneShowsItsFirstRowsPage)
{
    TempWorkDir dir;
    ASSERT_EQ(e2e_command({OMBREL_PATH, "new", "mine"}), 0);
    ASSERT_EQ(e2e_command({OMBREL_PATH, "build", "mine", "out"}), 0);
    ASSERT_EQ(std::system((std::string(OMBREL_PATH) + " menu --data out > menu.txt").c_str()), 0);
    std::istringstream menu(read_file("menu.txt"));
    int top = 0, height = 0, page = -1;
    ASSERT_TRUE(menu >> top >> height >> page) << read_file("menu.txt");
    ASSERT_EQ(e2e_command({OMBREL_PATH, "shot", "--data", "out", "--page", std::to_string(page), "page.ppm"}), 0);
    const std::optional<Picture> expected = ppm_read(read_file("page.ppm"));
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

}  // namespace
