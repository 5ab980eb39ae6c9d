// The pages as a user meets them: wellnote with the built data in a real X server, its
// cover, a menu row opening a page, the scroll inputs, and the way back and out. A page
// over the wrapping background is still at rest, so the window must show exactly what
// `ombrel shot` composes for that page and scroll.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "harness.h"

namespace {

constexpr int INTRO_PAGE = 3;
constexpr int COVER_PAGE = 5;
constexpr int INTRO_ROW_Y = 118;  // the menu row of the introduction

std::optional<E2ePicture> read_ppm(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    E2ePicture picture;
    int maxval = 0;
    in >> magic >> picture.width >> picture.height >> maxval;
    if (!in || magic != "P6" || maxval != 255)
        return std::nullopt;
    in.get();
    picture.rgb.resize(size_t(picture.width) * picture.height * 3);
    in.read(reinterpret_cast<char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
    return in ? std::optional<E2ePicture>(picture) : std::nullopt;
}

// `ombrel shot` of a page at a scroll, into the run's working directory.
std::optional<E2ePicture> shot(const E2eRun& run, int page, int scroll)
{
    const std::filesystem::path out = run.work_dir() / ("shot-" + std::to_string(page) + "-" + std::to_string(scroll) + ".ppm");
    const int status = e2e_command({OMBREL_PATH, "shot", "--data", E2E_DATA_DIR, "--page", std::to_string(page),
                                    "--scroll", std::to_string(scroll), out.string()});
    return status == 0 ? read_ppm(out) : std::nullopt;
}

// Mean difference per channel, 0 to 255.
double distance(const E2ePicture& a, const E2ePicture& b)
{
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty())
        return 255;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i)
        sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / double(a.rgb.size());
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
        cover_ = shot(*run_, COVER_PAGE, 0);
        intro_ = shot(*run_, INTRO_PAGE, 0);
        ASSERT_TRUE(cover_ && intro_) << "ombrel shot failed";
    }

    // Waits until the window shows exactly `expected`; the last screenshot's path in the
    // message otherwise.
    bool shows_exactly(const E2ePicture& expected, std::chrono::milliseconds timeout = 5s)
    {
        return e2e_wait(
            [&] {
                last_ = run_->screenshot_picture();
                return last_ && last_->width == expected.width && last_->rgb == expected.rgb;
            },
            timeout, 100ms);
    }

    // The cover animates (water), so it is told by being nearer its own shot than the
    // introduction's, with its top row left black by the water frames.
    bool shows_cover(std::chrono::milliseconds timeout = 5s)
    {
        return e2e_wait(
            [&] {
                last_ = run_->screenshot_picture();
                if (!last_ || last_->width != 640 || last_->height != 300)
                    return false;
                for (int x = 0; x < 640; ++x)
                    if (last_->at(x, 0) != 0)
                        return false;
                return distance(*last_, *cover_) < distance(*last_, *intro_) / 2;
            },
            timeout, 100ms);
    }

    // A key pressed and held for a moment: a press and release that arrive in one pump
    // would reach the program as the release alone.
    void press(const std::string& keysym)
    {
        run_->key_down(keysym);
        std::this_thread::sleep_for(200ms);
        run_->key_up(keysym);
    }

    std::string seen() const
    {
        return run_->describe() + "\nscreenshot: " + (run_->work_dir() / "screenshot.ppm").string();
    }

    std::optional<E2eRun> run_;
    std::optional<E2ePicture> cover_, intro_, last_;
};

TEST_F(PagesE2e, CoverMenuScrollingAndTheWayBackAndOut)
{
    ASSERT_TRUE(shows_cover()) << "the cover after start\n" << seen();

    run_->click(320, INTRO_ROW_Y);
    ASSERT_TRUE(shows_exactly(*intro_)) << "the introduction at rest, as ombrel shot draws it\n" << seen();

    // One wheel notch toward the user: 32 pixels down the page, at rest again.
    run_->wheel(320, 150, -1);
    const std::optional<E2ePicture> wheeled = shot(*run_, INTRO_PAGE, -32);
    ASSERT_TRUE(wheeled);
    ASSERT_TRUE(shows_exactly(*wheeled)) << "after the wheel\n" << seen();

    // Down: 80 pixels a second while held, then coasting to rest further down the page.
    run_->key_down("Down");
    std::this_thread::sleep_for(400ms);
    run_->key_up("Down");
    std::optional<E2ePicture> previous;
    ASSERT_TRUE(e2e_wait(
        [&] {
            std::optional<E2ePicture> now = run_->screenshot_picture();
            const bool still = now && previous && now->rgb == previous->rgb;
            previous = now;
            return still;
        },
        8s, 300ms))
        << seen();
    int rest = 0;
    for (int scroll = -33; scroll >= -200 && rest == 0; --scroll) {
        const std::optional<E2ePicture> candidate = shot(*run_, INTRO_PAGE, scroll);
        if (candidate && candidate->rgb == previous->rgb)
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

TEST_F(PagesE2e, RightButtonShowsTheCoverFromAPage)
{
    ASSERT_TRUE(shows_cover()) << seen();
    run_->click(320, INTRO_ROW_Y);
    ASSERT_TRUE(shows_exactly(*intro_)) << seen();
    // The press acts; a click whose press and release arrive in one pump would reach the
    // program as the release alone, so the button is held for a moment too.
    run_->mouse_move(320, 150);
    run_->button_down(3);
    std::this_thread::sleep_for(200ms);
    run_->button_up(3);
    ASSERT_TRUE(shows_cover()) << seen();
    ASSERT_TRUE(run_->close_window());
    EXPECT_EQ(run_->wait_exit(), 0) << seen();
}

}  // namespace
