// Right and Left as a user meets them: wellnote with the built data in a real X server,
// each key held for a moment as a hand holds it, steps through the pages in menu order.
// The pages drawn over the still backgrounds (the introduction, page 2, about) are at
// rest, so the window must show exactly what `ombrel shot` composes for each.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/pages.h"
#include "harness.h"
#include "support/temp_dir.h"

namespace {

constexpr int INTRO_PAGE = MENU_PAGES[0];
constexpr int ABOUT_PAGE = MENU_PAGES[MENU_ROW_COUNT - 1];
constexpr int PAGE_BEFORE_ABOUT = MENU_PAGES[MENU_ROW_COUNT - 2];

class PageKeysE2e : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(std::filesystem::path(E2E_DATA_DIR) / "cover.jpg"))
            GTEST_SKIP() << "the presentation's data is not built in " << E2E_DATA_DIR;
        E2eOptions options;
        options.data_dir = E2E_DATA_DIR;
        run_.emplace(options);
        ASSERT_TRUE(run_->start());
        ASSERT_NE(run_->find_window(), 0u) << run_->describe();
    }

    // The page's shot, as `ombrel shot` composes it at the page's top.
    Picture page_shot(int page)
    {
        const std::optional<Picture> shot =
            e2e_shot(E2E_DATA_DIR, page, run_->work_dir() / ("page-" + std::to_string(page) + ".ppm"));
        EXPECT_TRUE(shot) << "ombrel shot failed for page " << page;
        return shot.value_or(Picture{});
    }

    void press(const std::string& keysym)
    {
        run_->key_down(keysym);
        std::this_thread::sleep_for(150ms);
        run_->key_up(keysym);
    }

    // Presses the key, then waits for the window to show `page` exactly.
    ::testing::AssertionResult step_to(const std::string& keysym, int page)
    {
        press(keysym);
        const Picture expected = page_shot(page);
        std::optional<Picture> seen;
        if (e2e_wait([&] { return (seen = run_->screenshot_picture()) && seen->pixels == expected.pixels; }, 8s, 200ms))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << keysym << " did not show page " << page << "\n" << run_->describe();
    }

    std::optional<E2eRun> run_;
};

// From the cover Right opens the first row, the introduction; Left from there is the
// cover again, and Left from the cover opens the last row, about, then the row above it;
// Right from that row is about again. Escape then leads back and out.
TEST_F(PageKeysE2e, RightAndLeftStepThroughThePagesInMenuOrder)
{
    EXPECT_TRUE(step_to("Right", INTRO_PAGE));
    press("Left");
    EXPECT_TRUE(step_to("Left", ABOUT_PAGE));
    EXPECT_TRUE(step_to("Left", PAGE_BEFORE_ABOUT));
    EXPECT_TRUE(step_to("Right", ABOUT_PAGE));
    press("Escape");
    std::this_thread::sleep_for(500ms);
    press("Escape");
    EXPECT_EQ(run_->wait_exit(), 0) << run_->describe();
}

}  // namespace
