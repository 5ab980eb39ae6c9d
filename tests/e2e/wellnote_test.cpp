// The presentation as a user meets it: wellnote in a real X server, its window, its
// answer to input, and a clean end however the run is closed.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace {

// The log's lines, each split into its number and its text. A run without music writes
// "eof" every frame, so the log can be long: it is walked line by line, never matched whole.
std::vector<std::pair<int, std::string>> log_lines(const std::string& log)
{
    std::vector<std::pair<int, std::string>> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(": ");
        lines.emplace_back(colon == std::string::npos ? -1 : std::stoi(line.substr(0, colon)),
                           colon == std::string::npos ? line : line.substr(colon + 2));
    }
    return lines;
}

// The banner and closing lines around whatever start-up and shutdown wrote between them,
// every line numbered one more than the line before it, from 0.
void expect_banner_and_closing(const E2eRun& run)
{
    const std::vector<std::pair<int, std::string>> lines = log_lines(run.log());
    ASSERT_GE(lines.size(), 13u) << run.describe();
    for (size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i].first, int(i)) << "line " << i << "\n" << run.describe();
    const std::regex build_date("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] [0-9]{4}");
    EXPECT_TRUE(std::regex_match(lines[3].second, build_date)) << lines[3].second;
    const std::vector<std::string> banner = {"", "", "Ombrel Engine 0.1", lines[3].second, "", "STARTING...", "", ""};
    const std::vector<std::string> closing = {"", "", "BYE !", "", ""};
    for (size_t i = 0; i < banner.size(); ++i)
        EXPECT_EQ(lines[i].second, banner[i]) << "banner line " << i;
    for (size_t i = 0; i < closing.size(); ++i)
        EXPECT_EQ(lines[lines.size() - closing.size() + i].second, closing[i]) << "closing line " << i;
    EXPECT_FALSE(run.file_exists("mem_dynamic")) << run.describe();
    EXPECT_FALSE(run.file_exists("mem_storage")) << run.describe();
}

TEST(Wellnote, OpensItsWindowAnswersInputAndClosesCleanly)
{
    E2eOptions options;
    options.files = {{"log.txt", "left by an earlier run\n"}};
    E2eRun run(options);
    ASSERT_TRUE(run.start());
    ASSERT_NE(run.find_window(), 0u) << run.describe();
    int x, y, width = 0, height = 0;
    ASSERT_TRUE(run.client_geometry(&x, &y, &width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 300);
    const std::optional<Picture> shot = run.screenshot_picture();
    ASSERT_TRUE(shot) << run.describe();
    EXPECT_EQ(shot->width, 640);
    EXPECT_EQ(shot->height, 300);
    ASSERT_TRUE(run.wait_for_log("MAIN: set palette")) << run.describe();
    EXPECT_NE(run.log().find("MAIN: screenX = 640\n"), std::string::npos);
    EXPECT_NE(run.log().find("MAIN: screenY = 300\n"), std::string::npos);

    run.key("Down");
    run.wheel(320, 150, 1);
    run.drag(320, 100, 320, 200);
    EXPECT_TRUE(run.running()) << run.describe();

    ASSERT_TRUE(run.close_window());
    EXPECT_EQ(run.wait_exit(), 0) << run.describe();
    expect_banner_and_closing(run);
    EXPECT_EQ(run.log().find("earlier run"), std::string::npos);
}

TEST(Wellnote, PropertyFileSetsTheWindowSize)
{
    E2eOptions options;
    options.prop_config = "width 800\nheight 600\n@";
    E2eRun run(options);
    ASSERT_TRUE(run.start());
    ASSERT_NE(run.find_window(), 0u) << run.describe();
    int x, y, width = 0, height = 0;
    ASSERT_TRUE(run.client_geometry(&x, &y, &width, &height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    ASSERT_TRUE(run.close_window());
    EXPECT_EQ(run.wait_exit(), 0) << run.describe();
}

TEST(Wellnote, SignalsEndTheRunLikeClosingTheWindow)
{
    for (int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number);
        E2eRun run;
        ASSERT_TRUE(run.start());
        ASSERT_NE(run.find_window(), 0u) << run.describe();
        ASSERT_TRUE(run.signal(signal_number));
        EXPECT_EQ(run.wait_exit(), 0) << run.describe();
        expect_banner_and_closing(run);
    }
}

// A signal during start-up, perhaps before the window exists, waits for the first pump.
TEST(Wellnote, SignalDuringStartUpEndsTheRunCleanly)
{
    E2eRun run;
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(run.wait_for_log("STARTING...")) << run.describe();
    ASSERT_TRUE(run.signal(SIGTERM));
    EXPECT_EQ(run.wait_exit(), 0) << run.describe();
    expect_banner_and_closing(run);
}

// No X server to be had: there is no window that could ever be closed, so the run ends
// at once, with its shutdown, instead of running unseen.
// No window, whether the display is missing or SDL would fall back to a driver that shows
// nothing: the run ends at once, cleanly, and its exit status says it was not shown.
TEST(Wellnote, WithoutAWindowTheRunEndsCleanly)
{
    const std::vector<std::pair<std::string, std::string>> settings[] = {
        {{"DISPLAY", ":65000"}, {"SDL_VIDEODRIVER", "x11"}},
        {{"DISPLAY", ":65000"}},
    };
    for (const auto& environment : settings) {
        SCOPED_TRACE(environment.size() == 2 ? "x11 asked for" : "SDL's choice");
        E2eOptions options;
        options.environment = environment;
        E2eRun run(options);
        ASSERT_TRUE(run.start());
        EXPECT_EQ(run.wait_exit(), 1) << run.describe();
        EXPECT_NE(run.log().find("MAIN: window creation failed\n"), std::string::npos) << run.describe();
        expect_banner_and_closing(run);
        EXPECT_FALSE(run.file_exists("mem_dynamic"));
        EXPECT_FALSE(run.file_exists("mem_storage"));
    }
    E2eOptions unseen;
    unseen.environment = {{"DISPLAY", ":65000"}};
    E2eRun run(unseen);
    ASSERT_TRUE(run.start());
    run.wait_exit();
    EXPECT_NE(run.errors().find("no display to show the window on"), std::string::npos) << run.errors();
}

}  // namespace
