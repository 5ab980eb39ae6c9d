// The presentation as a user meets it: wellnote in a real X server, its window, its
// answer to input, and a clean end however the run is closed.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>

#include "harness.h"

namespace {

// The banner and closing lines around whatever start-up and shutdown wrote between them.
void expect_banner_and_closing(const E2eRun& run)
{
    const std::string log = run.log();
    const std::regex banner(
        "0: \n1: \n2: Ombrel Engine 0\\.1\n3: (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] "
        "[0-9]{4}\n4: \n5: STARTING\\.\\.\\.\n6: \n7: \n[^]*");
    EXPECT_TRUE(std::regex_match(log, banner)) << run.describe();
    const std::regex closing("[^]*\n[0-9]+: \n[0-9]+: \n[0-9]+: BYE !\n[0-9]+: \n[0-9]+: \n");
    EXPECT_TRUE(std::regex_match(log, closing)) << run.describe();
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
    const std::optional<E2ePicture> shot = run.screenshot_picture();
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
TEST(Wellnote, WithoutAWindowTheRunEndsCleanly)
{
    E2eOptions options;
    options.environment = {{"DISPLAY", ":65000"}, {"SDL_VIDEODRIVER", "x11"}};
    E2eRun run(options);
    ASSERT_TRUE(run.start());
    EXPECT_EQ(run.wait_exit(), 0) << run.describe();
    EXPECT_NE(run.log().find("MAIN: window creation failed\n"), std::string::npos) << run.describe();
    expect_banner_and_closing(run);
}

}  // namespace
