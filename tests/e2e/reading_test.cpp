// The reader's switches as a user meets them: wellnote with the built data in a real X
// server, the cover's water. Key M stills it, so that screenshots some frames apart are
// the same, and lets it move again; key C lays the page over the plain ground, which is
// exactly what `ombrel shot --contrast 1` composes; `motion 0` in the settings file
// starts the cover still, exactly as `ombrel shot --motion 0` composes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/pages.h"
#include "harness.h"
#include "support/temp_dir.h"

namespace {

constexpr int COVER_PAGE = PAGE_DEFAULT;
// Apart by several frames at any frame rate the program takes.
constexpr auto FRAMES_APART = 400ms;

class ReadingE2e : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(std::filesystem::path(E2E_DATA_DIR) / "cover.jpg"))
            GTEST_SKIP() << "the presentation's data is not built in " << E2E_DATA_DIR;
    }

    void start(const std::string& prop_config = "")
    {
        E2eOptions options;
        options.data_dir = E2E_DATA_DIR;
        options.prop_config = prop_config;
        run_.emplace(options);
        ASSERT_TRUE(run_->start());
        ASSERT_NE(run_->find_window(), 0u) << run_->describe();
    }

    // The cover as `ombrel shot` composes it with the options given.
    Picture cover_shot(const std::vector<std::string>& options)
    {
        const std::optional<Picture> shot =
            e2e_shot(E2E_DATA_DIR, COVER_PAGE, run_->work_dir() / "cover-shot.ppm", options);
        EXPECT_TRUE(shot) << "ombrel shot failed for the cover";
        return shot.value_or(Picture{});
    }

    // A key held for a moment, as a hand presses it.
    void press(const std::string& keysym)
    {
        run_->key_down(keysym);
        std::this_thread::sleep_for(150ms);
        run_->key_up(keysym);
    }

    // Two screenshots FRAMES_APART apart, the first once the last input has been drawn.
    bool still()
    {
        std::this_thread::sleep_for(FRAMES_APART);
        const std::optional<Picture> first = run_->screenshot_picture();
        std::this_thread::sleep_for(FRAMES_APART);
        const std::optional<Picture> second = run_->screenshot_picture();
        return first && second && !first->pixels.empty() && first->pixels == second->pixels;
    }

    bool shows_exactly(const Picture& expected)
    {
        std::optional<Picture> seen;
        return e2e_wait([&] { return (seen = run_->screenshot_picture()) && seen->pixels == expected.pixels; }, 8s,
                        200ms);
    }

    std::optional<E2eRun> run_;
};

TEST_F(ReadingE2e, KeysStillTheWaterAndLayThePlainGround)
{
    start();
    EXPECT_FALSE(still()) << "the cover's water moves at the start\n" << run_->describe();
    press("m");
    EXPECT_TRUE(still()) << "M stills the water\n" << run_->describe();
    press("m");
    EXPECT_FALSE(still()) << "M again lets it move\n" << run_->describe();
    press("c");
    EXPECT_TRUE(shows_exactly(cover_shot({"--contrast", "1"}))) << "C lays the plain ground\n" << run_->describe();
    press("c");
    EXPECT_FALSE(still()) << "C again gives the water back\n" << run_->describe();
    press("Escape");
    EXPECT_EQ(run_->wait_exit(), 0) << run_->describe();
}

TEST_F(ReadingE2e, MotionZeroInTheSettingsStartsTheCoverStill)
{
    start("motion 0\n@\n");
    EXPECT_TRUE(shows_exactly(cover_shot({"--motion", "0"}))) << run_->describe();
    EXPECT_TRUE(still()) << run_->describe();
}

}  // namespace
