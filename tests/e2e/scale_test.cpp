// The enlarged window as a user meets it: wellnote with the built data in a real X
// server at the scale property's sizes, on a display too small for the scale asked, and
// in full screen, with no window manager and under one (openbox) on a display of the
// test's own. A page over the wrapping background is still at rest, so the window must
// show exactly what `ombrel shot` composes for it, each pixel repeated scale × scale
// times and, in full screen, centred on black; clicks land on the screen pixels under
// the pointer.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
    return e2e_shot(E2E_DATA_DIR, page, run.work_dir() / ("shot-" + std::to_string(page) + ".ppm"));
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

// The screen at the largest whole scale that fits the display, centred on it.
Placement centred_on(int display_width, int display_height)
{
    const int scale = std::min(display_width / SCREEN_WIDTH, display_height / SCREEN_HEIGHT);
    return {(display_width - SCREEN_WIDTH * scale) / 2, (display_height - SCREEN_HEIGHT * scale) / 2, scale};
}

// True when the window's _NET_WM_STATE, which the window manager keeps (`xprop -id
// WINDOW _NET_WM_STATE` shows it), holds _NET_WM_STATE_FULLSCREEN.
bool managed_fullscreen(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        found = type == XA_ATOM && std::find(atoms, atoms + count, fullscreen) != atoms + count;
        XFree(data);
    }
    XCloseDisplay(display);
    return found;
}

// How long one start of openbox may take to announce itself and then to show the
// program's window, and how many starts a case makes: on a loaded machine a freshly
// started openbox has been seen to announce itself and then map no window for minutes,
// while the program waits for its window to be shown; the next start serves.
constexpr auto WM_ATTEMPT_BOUND = 20s;
constexpr int WM_ATTEMPTS = 3;

// A display of the test's own, of the given size, made the test process's own DISPLAY
// while it lasts, with openbox managing its windows when asked. Openbox keeps its
// configuration and cache in a folder of its own and ends with the object, or with the
// test process however that ends.
class OwnDisplay {
public:
    OwnDisplay(const std::string& screen, bool window_manager) : server_(screen)
    {
        if (const char* display = std::getenv("DISPLAY"))
            previous_ = display;
        if (server_.name().empty())
            return;
        setenv("DISPLAY", server_.name().c_str(), 1);
        if (!window_manager) {
            ready_ = true;
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "ombrel-openbox-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        home_ = pattern;
        ready_ = restart_manager();
    }
    ~OwnDisplay()
    {
        stop_manager();
        if (!home_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(home_, ignored);
        }
        if (previous_.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", previous_.c_str(), 1);
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    bool ready() const { return ready_; }
    bool managed_display() const { return !home_.empty(); }
    // Starts openbox afresh; true once it has announced itself.
    bool restart_manager()
    {
        stop_manager();
        start_manager();
        return manager_ > 0 && e2e_wait([] { return managed(); }, WM_ATTEMPT_BOUND, 50ms);
    }

private:
    void start_manager()
    {
        manager_ = fork();
        if (manager_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // Only what openbox needs: what the test process holds besides (a session bus
            // that an earlier program's libraries autolaunched, say) is not its business.
            const std::string display = server_.name();
            clearenv();
            setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("HOME", home_.c_str(), 1);
            setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
            setenv("XDG_CACHE_HOME", home_.c_str(), 1);
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    void stop_manager()
    {
        if (manager_ > 0) {
            kill(manager_, SIGKILL);
            waitpid(manager_, nullptr, 0);
        }
        manager_ = -1;
    }

    // A window manager has announced itself on the display (EWMH).
    static bool managed()
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return false;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                              &type, &format, &count, &after, &data) == Success &&
                           data && count == 1;
        if (data)
            XFree(data);
        XCloseDisplay(display);
        return found;
    }

    E2eXvfb server_;
    std::string previous_;
    std::string home_;  // openbox's configuration and cache
    pid_t manager_ = -1;
    bool ready_ = false;
};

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
        const bool managed = own_display_ && own_display_->managed_display();
        for (int attempt = 1;; ++attempt) {
            run_.emplace(options);
            ASSERT_TRUE(run_->start());
            if (run_->find_window(managed ? WM_ATTEMPT_BOUND : 15s) != 0)
                break;
            ASSERT_TRUE(managed && attempt < WM_ATTEMPTS) << run_->describe();
            run_.reset();
            ASSERT_TRUE(own_display_->restart_manager()) << "openbox did not start again";
        }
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

    // A display of the test's own for the test process, before SetUp reads its size.
    void use_display(const std::string& screen, bool window_manager)
    {
        own_display_ = std::make_unique<OwnDisplay>(screen, window_manager);
        ASSERT_TRUE(own_display_->ready()) << "no display " << screen << (window_manager ? " under openbox" : "");
    }

    // The window goes full screen by F11 and back, then by Alt+Enter and back, the
    // window manager saying so or nothing saying so as `managed` tells; the run goes on
    // as before.
    void toggle_twice(bool managed)
    {
        const Placement centred = centred_on(display_width_, display_height_);
        ASSERT_GT(centred.x + centred.y, 0) << "the display leaves no black around the picture";
        const Picture full = placed(*intro_, centred, display_width_, display_height_);

        press("F11");
        ASSERT_TRUE(client_size_is(display_width_, display_height_)) << client_width_ << " x " << client_height_;
        EXPECT_EQ(says_fullscreen(managed), managed) << "the window manager's state while full screen";
        click(centred.x + 320 * centred.scale, centred.y + INTRO_ROW_Y * centred.scale);
        EXPECT_TRUE(shows_exactly(full)) << "the introduction in full screen\n" << seen(full);

        press("F11");
        ASSERT_TRUE(client_size_is(SCREEN_WIDTH, SCREEN_HEIGHT)) << client_width_ << " x " << client_height_;
        EXPECT_FALSE(says_fullscreen(false)) << "the window manager's state back in the window";
        EXPECT_TRUE(shows_exactly(*intro_)) << "back in the window\n" << seen(*intro_);

        press("alt+Return");
        ASSERT_TRUE(client_size_is(display_width_, display_height_)) << client_width_ << " x " << client_height_;
        EXPECT_EQ(says_fullscreen(managed), managed) << "full screen again by Alt+Enter";
        EXPECT_TRUE(shows_exactly(full)) << "full screen again by Alt+Enter\n" << seen(full);
        press("alt+Return");
        ASSERT_TRUE(client_size_is(SCREEN_WIDTH, SCREEN_HEIGHT)) << client_width_ << " x " << client_height_;
        EXPECT_FALSE(says_fullscreen(false));

        // The run goes on as before: Escape takes the page back to the cover, a second quits.
        press("Escape");
        std::this_thread::sleep_for(500ms);
        EXPECT_TRUE(run_->running()) << run_->describe();
        press("Escape");
        EXPECT_EQ(run_->wait_exit(), 0) << run_->describe();
    }

    // A run started in full screen shows the page opened there centred on black, and F11
    // gives the window of the screen's size.
    void from_fullscreen_start(bool managed)
    {
        const Placement centred = centred_on(display_width_, display_height_);
        ASSERT_TRUE(client_size_is(display_width_, display_height_)) << client_width_ << " x " << client_height_;
        EXPECT_EQ(says_fullscreen(managed), managed) << "the window manager's state from the start";
        click(centred.x + 320 * centred.scale, centred.y + INTRO_ROW_Y * centred.scale);
        const Picture full = placed(*intro_, centred, display_width_, display_height_);
        EXPECT_TRUE(shows_exactly(full)) << "the introduction in full screen\n" << seen(full);
        press("F11");
        ASSERT_TRUE(client_size_is(SCREEN_WIDTH, SCREEN_HEIGHT)) << client_width_ << " x " << client_height_;
        EXPECT_FALSE(says_fullscreen(false));
        EXPECT_TRUE(shows_exactly(*intro_)) << "in the window\n" << seen(*intro_);
        ASSERT_TRUE(run_->close_window());
        EXPECT_EQ(run_->wait_exit(), 0) << run_->describe();
    }

    // The window manager's full-screen state once it has settled on `expected`, or after
    // a while without.
    bool says_fullscreen(bool expected)
    {
        e2e_wait([&] { return managed_fullscreen(run_->window()) == expected; }, 3s);
        return managed_fullscreen(run_->window());
    }

    // Declared first, so that it goes last: the run ends before its display.
    std::unique_ptr<OwnDisplay> own_display_;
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
// back, and Alt+Enter does the same as F11. With no window manager nothing says the
// window is full screen.
TEST_F(ScaleE2e, FullScreenCentresTheLargestScaleOnBlackAndF11Returns)
{
    ASSERT_NO_FATAL_FAILURE(start(""));
    ASSERT_NO_FATAL_FAILURE(toggle_twice(false));
}

// "fullscreen 1" starts in full screen; F11 gives the window.
TEST_F(ScaleE2e, TheFullscreenPropertyStartsInFullScreen)
{
    ASSERT_NO_FATAL_FAILURE(start("fullscreen 1\n@\n"));
    ASSERT_NO_FATAL_FAILURE(from_fullscreen_start(false));
}

// The cases on a display of the test's own, of width × height, under openbox or with
// no window manager.
template <int width, int height, bool window_manager>
class OwnDisplayE2e : public ScaleE2e {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(
            use_display(std::to_string(width) + "x" + std::to_string(height) + "x24", window_manager));
        ScaleE2e::SetUp();
    }
};

// Under a window manager (openbox) on a display of 1600 x 1000, full screen is the
// window manager's: it reports the window as full screen (_NET_WM_STATE_FULLSCREEN)
// while the screen shows at scale 2 centred on black, and no longer once F11 or
// Alt+Enter has given the window back.
using ManagedScaleE2e = OwnDisplayE2e<1600, 1000, true>;

TEST_F(ManagedScaleE2e, FullScreenIsTheWindowManagersAndF11Returns)
{
    ASSERT_NO_FATAL_FAILURE(start(""));
    ASSERT_NO_FATAL_FAILURE(toggle_twice(true));
}

TEST_F(ManagedScaleE2e, TheFullscreenPropertyStartsInTheWindowManagersFullScreen)
{
    ASSERT_NO_FATAL_FAILURE(start("fullscreen 1\n@\n"));
    ASSERT_NO_FATAL_FAILURE(from_fullscreen_start(true));
}

// On a display of 1400 x 700, scale 3 (a window of 1920 x 900) does not fit: the window
// takes scale 2, the largest that does, and the log says so in one line of its own,
// which a scale that fits does not give.
using SmallDisplayE2e = OwnDisplayE2e<1400, 700, false>;

TEST_F(SmallDisplayE2e, AScaleThatDoesNotFitTakesTheLargestThatDoesAndSaysSo)
{
    const std::string said = "MAIN: scale 3 does not fit the display, scale 2 taken";
    ASSERT_NO_FATAL_FAILURE(start("scale 3\n@\n"));
    ASSERT_TRUE(client_size_is(SCREEN_WIDTH * 2, SCREEN_HEIGHT * 2)) << client_width_ << " x " << client_height_;
    click(320 * 2, INTRO_ROW_Y * 2);
    const Picture expected = placed(*intro_, {0, 0, 2}, client_width_, client_height_);
    EXPECT_TRUE(shows_exactly(expected)) << seen(expected);
    ASSERT_TRUE(run_->close_window());
    EXPECT_EQ(run_->wait_exit(), 0) << run_->describe();
    const std::vector<std::string> lowered = run_->log_texts();
    EXPECT_EQ(std::count(lowered.begin(), lowered.end(), said), 1) << run_->log();

    ASSERT_NO_FATAL_FAILURE(start("scale 2\n@\n"));
    ASSERT_TRUE(client_size_is(SCREEN_WIDTH * 2, SCREEN_HEIGHT * 2)) << client_width_ << " x " << client_height_;
    ASSERT_TRUE(run_->close_window());
    EXPECT_EQ(run_->wait_exit(), 0) << run_->describe();
    const std::string log = run_->log();
    EXPECT_EQ(log.find("does not fit"), std::string::npos) << log;
}

}  // namespace
