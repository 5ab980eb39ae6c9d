// `ombrel preview` as an author meets it: a new issue opened in the window, its first
// menu row's page scrolled to the bottom, and that page's source saved as editors save
// (a new file renamed over the old one, or written in place), a paragraph added at its end. The window must come to
// show what a whole `ombrel build` of the saved sources shows at the same scroll, within
// the bound of 10 s, with only that page's picture built again; a fault in the source
// keeps the last good build on screen and names its file and line, and fixing it shows
// the fix. The time from a save to the new page on screen is printed, its median over
// several saves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto PREVIEW_BOUND = 10s;
constexpr int SCREEN_HEIGHT = 300;
// Wheel notches that take the first page to its bottom, whatever it holds.
constexpr int PREVIEW_NOTCHES = 40;
const char* const PARAGRAPHS[] = {
    "A paragraph added while the preview shows the page, long enough to wrap over two lines of the column.",
    "Written in place this time, another paragraph takes the first one's place.",
};

void write_file(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// As an editor that writes a new file and renames it over the old one.
void save_by_rename(const fs::path& path, const std::string& text)
{
    const fs::path written = path.parent_path() / ("." + path.filename().string() + ".new");
    write_file(written, text);
    fs::rename(written, path);
}

// The working folder of the engine that the preview `preview` started: the preview's folder.
fs::path engine_folder(pid_t preview)
{
    const std::string task = "/proc/" + std::to_string(preview) + "/task/" + std::to_string(preview) + "/children";
    std::istringstream children(read_file(task));
    std::error_code error;
    for (pid_t child = 0; children >> child;) {
        const fs::path folder = fs::read_symlink("/proc/" + std::to_string(child) + "/cwd", error);
        if (!error && fs::exists(folder / "run.lock"))
            return folder;
    }
    return {};
}

int lines_of(const std::string& text)
{
    return int(std::count(text.begin(), text.end(), '\n'));
}

int picture_height(const fs::path& jpeg, const fs::path& out)
{
    if (e2e_command({OMBREL_PATH, "decode", jpeg.string(), out.string()}) != 0)
        return -1;
    const std::optional<Picture> picture = ppm_read(read_file(out));
    return picture ? picture->height : -1;
}

class PreviewE2e : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(e2e_command({OMBREL_PATH, "new", "mine"}), 0);
        source_ = dir_.path() / "mine";
        page_source_ = source_ / "pages" / "first.txt";
        original_ = read_file(page_source_);
        ASSERT_EQ(e2e_command({OMBREL_PATH, "build", source_.string(), "base"}), 0);
        ASSERT_EQ(std::system((std::string(OMBREL_PATH) + " menu --data base > menu.txt").c_str()), 0);
        std::istringstream menu(read_file("menu.txt"));
        int top = 0, height = 0;
        ASSERT_TRUE(menu >> top >> height >> page_) << read_file("menu.txt");
    }

    // Starts the preview with the arguments and scrolls the first row's page to its
    // bottom, opening it with key 1 unless the preview opens it.
    void open(const std::vector<std::string>& arguments, bool by_key)
    {
        E2eOptions options;
        options.program = OMBREL_PATH;
        options.arguments = arguments;
        options.title = "My issue #1";
        run_.emplace(options);
        ASSERT_TRUE(run_->start());
        ASSERT_NE(run_->find_window(), 0u) << run_->describe();
        ASSERT_TRUE(run_->wait_for_output("MAIN: set palette")) << run_->describe();
        std::this_thread::sleep_for(300ms);
        if (by_key)
            run_->key("1");
        run_->wheel(320, 150, -PREVIEW_NOTCHES);
    }

    // What a whole build of the sources with `text` as the page's source shows at the
    // scroll the window holds.
    std::optional<Picture> built(const std::string& text, int* height = nullptr)
    {
        const fs::path copy = dir_.path() / ("variant-" + std::to_string(++variants_));
        fs::copy(source_, copy, fs::copy_options::recursive);
        write_file(copy / "pages" / "first.txt", text);
        if (e2e_command({OMBREL_PATH, "build", copy.string(), (copy / "data").string()}) != 0)
            return std::nullopt;
        if (height)
            *height = picture_height(copy / "data" / "first.jpg", copy / "first.ppm");
        return e2e_shot(copy / "data", page_, copy / "shot.ppm", {"--scroll", std::to_string(scroll_)});
    }

    // Waits until the window shows `expected`; how long that took.
    std::optional<Clock::duration> shows(const Picture& expected, Clock::time_point since)
    {
        const bool seen = e2e_wait(
            [&] {
                const std::optional<Picture> now = run_->screenshot_picture();
                return now && now->pixels == expected.pixels;
            },
            PREVIEW_BOUND, 0ms);
        if (!seen)
            return std::nullopt;
        return Clock::now() - since;
    }

    TempWorkDir dir_;
    fs::path source_;
    fs::path page_source_;
    std::string original_;
    std::optional<E2eRun> run_;
    int page_ = -1;  // the page of the first menu row, whose source is pages/first.txt
    int scroll_ = 0;
    int variants_ = 0;
};

TEST_F(PreviewE2e, ASavedPageShowsInPlaceAndAFaultKeepsTheLastGoodBuild)
{
    const fs::path out = dir_.path() / "preview";
    int height = 0;
    ASSERT_TRUE(built(original_, &height));
    scroll_ = -std::max(0, height - SCREEN_HEIGHT);  // where the wheel stops
    const std::optional<Picture> before = built(original_);
    const std::string renamed = original_ + "\n" + PARAGRAPHS[0] + "\n";
    const std::string in_place = original_ + "\n" + PARAGRAPHS[1] + "\n";
    const std::optional<Picture> after_rename = built(renamed);
    const std::optional<Picture> after_in_place = built(in_place);
    ASSERT_TRUE(before && after_rename && after_in_place);
    ASSERT_TRUE(before->pixels != after_rename->pixels && after_rename->pixels != after_in_place->pixels)
        << "the paragraphs do not show at scroll " << scroll_;

    open({"preview", "--out", out.string(), source_.string()}, true);
    ASSERT_TRUE(shows(*before, Clock::now())) << "the page at the bottom of its scroll\n" << run_->describe();

    save_by_rename(page_source_, renamed);
    EXPECT_TRUE(shows(*after_rename, Clock::now())) << "after a save by rename\n" << run_->describe();
    write_file(page_source_, in_place);
    EXPECT_TRUE(shows(*after_in_place, Clock::now())) << "after a save in place\n" << run_->describe();
    EXPECT_NE(run_->output().find("ombrel preview: built first.jpg in "), std::string::npos)
        << "a page's save builds its picture alone\n" << run_->describe();

    write_file(page_source_, in_place + "@nonsense\n");
    const std::string fault = page_source_.string() + ":" + std::to_string(lines_of(in_place) + 1) + ": ";
    EXPECT_TRUE(e2e_wait([&] { return run_->errors().find(fault) != std::string::npos; }, PREVIEW_BOUND))
        << "no line naming " << fault << "\n" << run_->describe();
    std::this_thread::sleep_for(500ms);
    const std::optional<Picture> kept = run_->screenshot_picture();
    EXPECT_TRUE(kept && kept->pixels == after_in_place->pixels) << "the last good build is gone\n" << run_->describe();

    save_by_rename(page_source_, renamed);
    EXPECT_TRUE(shows(*after_rename, Clock::now())) << "after the fix\n" << run_->describe();

    ASSERT_TRUE(run_->close_window());
    EXPECT_EQ(run_->wait_exit(), 0) << run_->describe();
    EXPECT_TRUE(fs::exists(out / "data" / "issue.dat"));
    EXPECT_FALSE(fs::exists(out / "staging"));
}

// Saves by rename, one after another, each awaited on screen by screenshots taken one
// after the other: the time includes the build, the reload and the next frame, and up to
// one screenshot's time of waiting. This preview opens the page itself (--page), and its
// temporary folder goes at the end.
TEST_F(PreviewE2e, TheTimeFromASaveToTheNewPageOnScreen)
{
    int height = 0;
    ASSERT_TRUE(built(original_, &height));
    scroll_ = -std::max(0, height - SCREEN_HEIGHT);
    const std::string texts[] = {original_ + "\n" + PARAGRAPHS[0] + "\n", original_};
    const std::optional<Picture> pictures[] = {built(texts[0]), built(texts[1])};
    ASSERT_TRUE(pictures[0] && pictures[1]);

    open({"preview", "--page", std::to_string(page_), source_.string()}, false);
    ASSERT_TRUE(shows(*pictures[1], Clock::now())) << run_->describe();
    const fs::path folder = engine_folder(run_->pid());
    ASSERT_EQ(folder.filename().string().rfind("ombrel-preview-", 0), 0u) << folder;
    std::vector<double> times;
    for (int save = 0; save < 8; ++save) {
        save_by_rename(page_source_, texts[save % 2]);
        const std::optional<Clock::duration> took = shows(*pictures[save % 2], Clock::now());
        ASSERT_TRUE(took) << "save " << save << " not shown within the bound\n" << run_->describe();
        times.push_back(std::chrono::duration<double, std::milli>(*took).count());
        std::this_thread::sleep_for(200ms);
    }
    std::sort(times.begin(), times.end());
    std::ostringstream all;
    for (double time : times)
        all << " " << int(time);
    std::cout << "save to screen: median " << (times[3] + times[4]) / 2 << " ms of 8 saves (sorted:" << all.str()
              << " ms)\n";

    ASSERT_TRUE(run_->close_window());
    EXPECT_EQ(run_->wait_exit(), 0) << run_->describe();
    EXPECT_FALSE(fs::exists(folder)) << "the temporary folder is left behind";
}

}  // namespace
