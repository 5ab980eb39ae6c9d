// The pages as a user meets them: wellnote with the built data in a real X server, its
// cover, a menu row or key opening a page, the scroll inputs, and the way back and out,
// given as a hand gives them and as quick taps and bursts. A page over the wrapping
// background is still at rest, so the window must show exactly what `ombrel shot`
// composes for that page and scroll.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/pages.h"
#include "harness.h"
#include "support/temp_dir.h"

namespace {

constexpr int INTRO_PAGE = MENU_PAGES[0];
constexpr int COVER_PAGE = PAGE_DEFAULT;
constexpr int INTRO_ROW_Y = menu_row_top(0) + MENU_ROW_HEIGHT / 2;  // the introduction's menu row

// `ombrel shot` of a page at a scroll, into the run's working directory.
std::optional<Picture> shot(const E2eRun& run, int page, int scroll)
{
    return e2e_shot(E2E_DATA_DIR, page,
                    run.work_dir() / ("shot-" + std::to_string(page) + "-" + std::to_string(scroll) + ".ppm"),
                    {"--scroll", std::to_string(scroll)});
}

// Mean difference per channel, 0 to 255.
double distance(const Picture& a, const Picture& b)
{
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty())
        return 255;
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / double(a.pixels.size());
}

class PagesE2e : public testing::Test {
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
        for (int page = 0; page < PAGE_COUNT; ++page) {
            std::optional<Picture> top = shot(*run_, page, 0);
            ASSERT_TRUE(top) << "ombrel shot failed for page " << page;
            tops_.push_back(*top);
        }
    }

    // Waits until the window shows exactly `expected`; the last screenshot's path in the
    // message otherwise.
    bool shows_exactly(const Picture& expected, std::chrono::milliseconds timeout = 5s)
    {
        return e2e_wait(
            [&] {
                last_ = run_->screenshot_picture();
                return last_ && last_->width == expected.width && last_->pixels == expected.pixels;
            },
            timeout, 100ms);
    }

    // Waits until the window shows `page` at its top. A page over the wrapping background
    // is at rest and shows its shot exactly. A water page animates, so it is told by its
    // top row, left black by the water frames, and by being nearer its own shot than half
    // the distance to any other page's.
    bool shows_page(int page, std::chrono::milliseconds timeout = 5s)
    {
        if (PAGE_TABLE[page].water_mode == 0)
            return shows_exactly(tops_[size_t(page)], timeout);
        return e2e_wait(
            [&] {
                last_ = run_->screenshot_picture();
                if (!last_ || last_->width != 640 || last_->height != 300)
                    return false;
                for (int x = 0; x < 640; ++x)
                    if (last_->at(x, 0) != 0)
                        return false;
                const double own = distance(*last_, tops_[size_t(page)]);
                for (int other = 0; other < PAGE_COUNT; ++other)
                    if (other != page && !(own < distance(*last_, tops_[size_t(other)]) / 2))
                        return false;
                return true;
            },
            timeout, 100ms);
    }
    bool shows_cover() { return shows_page(COVER_PAGE); }

    // A key pressed and held for a moment, as a hand presses it; the instant tap is a
    // case of its own.
    void press(const std::string& keysym)
    {
        run_->key_down(keysym);
        std::this_thread::sleep_for(HOLD);
        run_->key_up(keysym);
    }

    // A button pressed and held for a moment at a client position.
    void hold_click(int x, int y, int button = 1)
    {
        run_->mouse_move(x, y);
        run_->button_down(button);
        std::this_thread::sleep_for(HOLD);
        run_->button_up(button);
    }

    // Opens the introduction from the cover as a hand does.
    void open_intro()
    {
        ASSERT_TRUE(shows_cover()) << "the cover\n" << seen();
        hold_click(320, INTRO_ROW_Y);
        ASSERT_TRUE(shows_page(INTRO_PAGE)) << "the introduction at rest, as ombrel shot draws it\n" << seen();
    }

    // Runs one xdotool command line: its steps follow each other with no pause of the
    // harness in between, as fast as a touchpad or a free-spinning wheel sends them.
    void xdotool_at_once(std::vector<std::string> steps)
    {
        steps.insert(steps.begin(), "xdotool");
        ASSERT_EQ(e2e_command(steps), 0);
    }
    std::string window_id() const { return std::to_string(run_->window()); }

    std::string seen() const
    {
        return run_->describe() + "\nscreenshot: " + (run_->work_dir() / "screenshot.ppm").string();
    }

    static constexpr std::chrono::milliseconds HOLD = 200ms;
    std::optional<E2eRun> run_;
    std::vector<Picture> tops_;  // each page at its top, as ombrel shot draws it
    std::optional<Picture> last_;
};

TEST_F(PagesE2e, CoverMenuScrollingAndTheWayBackAndOut)
{
    ASSERT_TRUE(shows_cover()) << "the cover after start\n" << seen();

    run_->click(320, INTRO_ROW_Y);
    ASSERT_TRUE(shows_page(INTRO_PAGE)) << "the introduction at rest, as ombrel shot draws it\n" << seen();

    // One wheel notch toward the user: 32 pixels down the page, at rest again.
    run_->wheel(320, 150, -1);
    const std::optional<Picture> wheeled = shot(*run_, INTRO_PAGE, -32);
    ASSERT_TRUE(wheeled);
    ASSERT_TRUE(shows_exactly(*wheeled)) << "after the wheel\n" << seen();

    // Down: 80 pixels a second while held, then coasting to rest further down the page.
    run_->key_down("Down");
    std::this_thread::sleep_for(400ms);
    run_->key_up("Down");
    std::optional<Picture> previous;
    ASSERT_TRUE(e2e_wait(
        [&] {
            std::optional<Picture> now = run_->screenshot_picture();
            const bool still = now && previous && now->pixels == previous->pixels;
            previous = now;
            return still;
        },
        8s, 300ms))
        << seen();
    int rest = 0;
    for (int scroll = -33; scroll >= -200 && rest == 0; --scroll) {
        const std::optional<Picture> candidate = shot(*run_, INTRO_PAGE, scroll);
        if (candidate && candidate->pixels == previous->pixels)
            rest = scroll;
    }
    EXPECT_LT(rest, -32) << "the Down key moved the page on and it came to rest\n" << seen();

    press("Escape");
    ASSERT_TRUE(shows_cover()) << "Escape returns to the cover\n" << seen();
    press("Escape");
    EXPECT_EQ(run_->wait_exit(), 0) << seen();
    const std::vector<std::string> lines = run_->log_texts();
    ASSERT_GE(lines.size(), 5u) << seen();
    const std::vector<std::string> closing(lines.end() - 5, lines.end());
    EXPECT_EQ(closing, (std::vector<std::string>{"", "", "BYE !", "", ""})) << seen();
    EXPECT_FALSE(run_->file_exists("mem_dynamic"));
    EXPECT_FALSE(run_->file_exists("mem_storage"));
}

// The right button held for a moment, as a hand clicks: its press returns to the cover.
TEST_F(PagesE2e, RightButtonShowsTheCoverFromAPage)
{
    ASSERT_NO_FATAL_FAILURE(open_intro());
    hold_click(320, 150, 3);
    ASSERT_TRUE(shows_cover()) << seen();
    ASSERT_TRUE(run_->close_window());
    EXPECT_EQ(run_->wait_exit(), 0) << seen();
}

// The instant tap, on purpose: press and release with no pause, as touchpads send taps,
// so both arrive between two frames. A tap that fails is counted, and Escape brings the
// cover back for the next.
TEST_F(PagesE2e, RightButtonTapShowsTheCoverEveryTime)
{
    constexpr int TAPS = 10;
    int returned = 0;
    for (int tap = 0; tap < TAPS; ++tap) {
        SCOPED_TRACE(tap);
        ASSERT_NO_FATAL_FAILURE(open_intro());
        run_->click(320, 150, 3);
        if (shows_cover())
            ++returned;
        else
            press("Escape");
    }
    EXPECT_EQ(returned, TAPS) << "taps that returned to the cover\n" << seen();
}

// Ten notches 5 ms apart, far quicker than the frames: each moves the page 32 pixels.
TEST_F(PagesE2e, WheelBurstMovesThePageByEveryNotch)
{
    ASSERT_NO_FATAL_FAILURE(open_intro());
    run_->mouse_move(320, 150);
    ASSERT_NO_FATAL_FAILURE(xdotool_at_once({"click", "--repeat", "10", "--delay", "5", "5"}));
    const std::optional<Picture> expected = shot(*run_, INTRO_PAGE, -320);
    ASSERT_TRUE(expected);
    EXPECT_TRUE(shows_exactly(*expected)) << "ten notches toward the user: 320 pixels down\n" << seen();
}

// A flick: press, four moves 20 ms apart, release, all within 100 ms. The page follows
// the pointer 60 pixels up and stays there.
TEST_F(PagesE2e, QuickFlickMovesThePage)
{
    ASSERT_NO_FATAL_FAILURE(open_intro());
    std::vector<std::string> steps = {"mousemove", "--window", window_id(), "320", "200", "mousedown", "1"};
    for (int y : {185, 170, 155, 140})
        steps.insert(steps.end(), {"sleep", "0.02", "mousemove", "--window", window_id(), "320", std::to_string(y)});
    steps.insert(steps.end(), {"mouseup", "1"});
    ASSERT_NO_FATAL_FAILURE(xdotool_at_once(steps));
    const std::optional<Picture> expected = shot(*run_, INTRO_PAGE, -60);
    ASSERT_TRUE(expected);
    EXPECT_TRUE(shows_exactly(*expected)) << "dragged 60 pixels up\n" << seen();
}

// A reader without a pointer: each menu key, held for a moment, opens its row's page
// from the cover, and Escape brings the cover back.
TEST_F(PagesE2e, MenuKeysOpenEveryPage)
{
    ASSERT_TRUE(shows_cover()) << seen();
    for (int row = 0; row < MENU_ROW_COUNT; ++row) {
        SCOPED_TRACE(row);
        press(std::string(1, char(menu_row_key(row))));
        ASSERT_TRUE(shows_page(MENU_PAGES[row])) << "page " << MENU_PAGES[row] << "\n" << seen();
        press("Escape");
        ASSERT_TRUE(shows_cover()) << seen();
    }
}

}  // namespace
