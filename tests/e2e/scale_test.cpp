// The enlarged window as a user meets it: wellnote with the built data in a real X
// server at the scale property's sizes and in full screen. A page over the wrapping
// background is still at rest, so the window must show exactly what `ombrel shot`
// composes for it, each pixel repeated scale × scale times and, in full screen, centred
// on black; clicks land on the screen pixels under the pointer.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/pages.h"
#include "harness.h"
#include "support/temp_dir.h"

namespace {

constexpr int INTRO_PAGE = MENU_PAGES[0];
constexpr int INTRO_ROW_Y = menu_row_top(0) + MENU_ROW_HEIGHT / 2;  // the introduction's menu row
constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 300;

// Where the screen lies in the window, in window pixels.
struct Placement {
    int x, y, scale;
};

std::optional<Picture> shot(const E2eRun& run, int page)
{
    const std::filesystem::path out = run.work_dir() / ("shot-" + std::to_string(page) + ".ppm");
    const int status =
        e2e_command({OMBREL_PATH, "shot", "--data", E2E_DATA_DIR, "--page", std::to_string(page), out.string()});
    return status == 0 ? ppm_read(read_file(out)) : std::nullopt;
}

// `picture` enlarged by pixel repetition at `at`, on a black window of the given size.
Picture placed(const Picture& picture, const Placement& at, int width, int height)
{
    Picture window;
    window.width = width;
    window.height = height;
    window.pixels.assign(static_cast<size_t>(width) * height * 3, 0);
    for (int y = 0; y < picture.height * at.scale; ++y)
        for (int x = 0; x < picture.width * at.scale; ++x)
            for (int c = 0; c < 3; ++c)
                window.pixels[(static_cast<size_t>(at.y + y) * width + at.x + x) * 3 + c] =
                    picture.pixels[(static_cast<size_t>(y / at.scale) * picture.width + x / at.scale) * 3 + c];
    return window;
}

// The first pixel where two pictures of one size differ, for a failure's message.
std::string first_difference(const Picture& seen, const Picture& expected)
{
    if (seen.width != expected.width || seen.height != expected.height)
        return "the screenshot is " + std::to_string(seen.width) + " x " + std::to_string(seen.height) + ", not " +
               std::to_string(expected.width) + " x " + std::to_string(expected.height);
    for (int y = 0; y < seen.height; ++y)
        for (int x = 0; x < seen.width; ++x)
            if (seen.at(x, y) != expected.at(x, y))
                return "first difference at " + std::to_string(x) + "," + std::to_string(y);
    return "no difference";
}

bool display_size(int* width, int* height)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    *width = DisplayWidth(display, DefaultScreen(display));
    *height = DisplayHeight(display, DefaultScreen(display));
    XCloseDisplay(display);
    return true;
}

class ScaleE2e : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(std::filesystem::path(E2E_DATA_DIR) / "cover.jpg"))
            GTEST_SKIP() << "the presentation's data is not built in " << E2E_DATA_DIR;
        ASSERT_TRUE(display_size(&display_width_, &display_height_));
    }

    void start(const std::string& prop_config)
    {
        E2eOptions options;
        options.data_dir = E2E_DATA_DIR;
        options.prop_config = prop_config;
        run_.emplace(options);
        ASSERT_TRUE(run_->start());
        ASSERT_NE(run_->find_window(), 0u) << run_->describe();
        intro_ = shot(*run_, INTRO_PAGE);
        ASSERT_TRUE(intro_) << "ombrel shot failed";
    }

    bool client_size_is(int width, int height)
    {
        return e2e_wait(
            [&] {
                int x, y;
                return run_->client_geometry(&x, &y, &client_width_, &client_height_) && client_width_ == width &&
                       client_height_ == height;
            },
            5s);
    }

    // Waits until the window shows exactly `expected`.
    bool shows_exactly(const Picture& expected, std::chrono::milliseconds timeout = 8s)
    {
        return e2e_wait(
            [&] {
                last_ = run_->screenshot_picture();
                return last_ && last_->width == expected.width && last_->height == expected.height &&
                       last_->pixels == expected.pixels;
            },
            timeout, 200ms);
    }

    std::string seen(const Picture& expected) const
    {
        return run_->describe() + "\nscreenshot: " + (run_->work_dir() / "screenshot.ppm").string() + "\n" +
               (last_ ? first_difference(*last_, expected) : "no screenshot");
    }

    // A click held for a moment at a window position, as a hand clicks.
    void click(int x, int y)
    {
        run_->mouse_move(x, y);
        run_->button_down(1);
        std::this_thread::sleep_for(150ms);
        run_->button_up(1);
    }

    void press(const std::string& keysym)
    {
        run_->key_down(keysym);
        std::this_thread::sleep_for(150ms);
        run_->key_up(keysym);
    }

    int display_width_ = 0, display_height_ = 0;
    int client_width_ = 0, client_height_ = 0;
    std::optional<E2eRun> run_;
    std::optional<Picture> intro_, last_;
};

// The menu row clicked at its enlarged position opens the introduction, which shows
// as its shot with every pixel a scale × scale block. Scale 3 needs a display of at
// least 1920 x 900.
TEST_F(ScaleE2e, AtScalesTwoAndThreeTheWindowIsTheShotEnlarged)
{
    for (int scale : {2, 3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        if (SCREEN_WIDTH * scale > display_width_ || SCREEN_HEIGHT * scale > display_height_)
            GTEST_SKIP() << "the display of " << display_width_ << " x " << display_height_ << " is too small for "
                         << SCREEN_WIDTH * scale << " x " << SCREEN_HEIGHT * scale;
        ASSERT_NO_FATAL_FAILURE(start("scale " + std::to_string(scale) + "\n@\n"));
        ASSERT_TRUE(client_size_is(SCREEN_WIDTH * scale, SCREEN_HEIGHT * scale))
            << client_width_ << " x " << client_height_;
        click(320 * scale, INTRO_ROW_Y * scale);
        const Picture expected = placed(*intro_, {0, 0, scale}, client_width_, client_height_);
        EXPECT_TRUE(shows_exactly(expected)) << seen(expected);
        ASSERT_TRUE(run_->close_window());
        EXPECT_EQ(run_->wait_exit(), 0) << run_->describe();
    }
}

// F11 covers the display with the window, the screen at the largest whole scale that
// fits and centred on black; a click there opens a page; F11 again gives the window
// back, and Alt+Enter does the same as F11.
TEST_F(ScaleE2e, FullScreenCentresTheLargestScaleOnBlackAndF11Returns)
{
    ASSERT_NO_FATAL_FAILURE(start(""));
    const int scale = std::min(display_width_ / SCREEN_WIDTH, display_height_ / SCREEN_HEIGHT);
    const Placement centred{(display_width_ - SCREEN_WIDTH * scale) / 2, (display_height_ - SCREEN_HEIGHT * scale) / 2,
                            scale};
    ASSERT_GT(centred.x + centred.y, 0) << "the display leaves no black around the picture";

    press("F11");
    ASSERT_TRUE(client_size_is(display_width_, display_height_)) << client_width_ << " x " << client_height_;
    click(centred.x + 320 * scale, centred.y + INTRO_ROW_Y * scale);
    const Picture full = placed(*intro_, centred, display_width_, display_height_);
    EXPECT_TRUE(shows_exactly(full)) << "the introduction in full screen\n" << seen(full);

    press("F11");
    ASSERT_TRUE(client_size_is(SCREEN_WIDTH, SCREEN_HEIGHT)) << client_width_ << " x " << client_height_;
    EXPECT_TRUE(shows_exactly(*intro_)) << "back in the window\n" << seen(*intro_);

    press("alt+Return");
    ASSERT_TRUE(client_size_is(display_width_, display_height_)) << client_width_ << " x " << client_height_;
    EXPECT_TRUE(shows_exactly(full)) << "full screen again by Alt+Enter\n" << seen(full);
    press("alt+Return");
    ASSERT_TRUE(client_size_is(SCREEN_WIDTH, SCREEN_HEIGHT)) << client_width_ << " x " << client_height_;

    // The run goes on as before: Escape takes the page back to the cover, a second quits.
    press("Escape");
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(run_->running()) << run_->describe();
    press("Escape");
    EXPECT_EQ(run_->wait_exit(), 0) << run_->describe();
}

}  // namespace
