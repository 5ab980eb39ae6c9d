// End-to-end harness: runs a program of the project (wellnote by default) in a fresh
// working directory inside a real X server, finds its window, looks at it (size,
// screenshot), drives it with real input (xdotool), closes it as a user does
// (WM_DELETE_WINDOW) or with a signal, and reads what the run left (exit status,
// log.txt, standard output, marker files). Every wait has a time-out; a run still
// going when its E2eRun ends is killed by its PID. When DISPLAY is unset the harness
// starts an Xvfb of its own for the test process.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/ppm.h"

using namespace std::chrono_literals;

struct E2eOptions {
    std::string program = WELLNOTE_PATH;
    std::vector<std::string> arguments;  // the program's command line after its name
    // Linked into the working directory as "data" when set; the build's own data folder
    // (built from content/) is E2E_DATA_DIR.
    std::filesystem::path data_dir;
    std::string prop_config;         // written as "prop_config" when not empty
    // Further files written into the working directory before the start: name, bytes.
    std::vector<std::pair<std::string, std::string>> files;
    std::string title = "Wellnote #1 (2006)";
    // SDL_AUDIODRIVER of the run: "dummy", or "disk" to capture the sound into audio_file().
    std::string audio_driver = "dummy";
    std::vector<std::pair<std::string, std::string>> environment;  // further variables
    std::chrono::milliseconds input_gap = 80ms;                     // pause after each input
    // Standard output into a pipe that nobody reads, full from the start as it is after
    // 64 KiB of output; otherwise it goes to a file that output() reads.
    bool stdout_full_pipe = false;
};

// A screenshot as 8-bit RGB, rows from the top.
// Polls until the condition holds or the time-out passes; true when it held.
bool e2e_wait(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
              std::chrono::milliseconds step = 20ms);

// A mapped top-level window with this title, whoever made it (a message box carries no
// process id for E2eRun's own search); 0 when none came within the time-out.
unsigned long e2e_find_top_window(const std::string& title, std::chrono::milliseconds timeout);

// Runs a command (no shell), killing it after the time-out; its exit status, or -1.
int e2e_command(const std::vector<std::string>& argv, std::chrono::milliseconds timeout = 20s);

// Page `page` of the data folder `data` as `ombrel shot` composes it, with the shot's
// `options` (for example {"--scroll", "-32"}), written to `out`; nothing when the tool fails.
std::optional<Picture> e2e_shot(const std::filesystem::path& data, int page, const std::filesystem::path& out,
                                const std::vector<std::string>& options = {});

// An Xvfb of the caller's own with one screen of the given size ("800x600x24"); it ends
// with the object, or with the test process however that ends. The harness starts one
// when DISPLAY is unset; a test may start another to stop it.
class E2eXvfb {
public:
    explicit E2eXvfb(const std::string& screen);
    ~E2eXvfb();
    E2eXvfb(const E2eXvfb&) = delete;
    E2eXvfb& operator=(const E2eXvfb&) = delete;

    // The display's name (":N"); empty when the server did not start.
    std::string name() const;
    // Freezes the server, as a display that stops answering.
    void stop();

private:
    pid_t pid_ = -1;
    std::string number_;
};

class E2eRun {
public:
    explicit E2eRun(E2eOptions options = {});
    ~E2eRun();
    E2eRun(const E2eRun&) = delete;
    E2eRun& operator=(const E2eRun&) = delete;

    // Starts the program; false when it could not be started.
    bool start();
    const std::filesystem::path& work_dir() const { return work_dir_; }
    std::filesystem::path audio_file() const { return work_dir_ / "audio.raw"; }
    pid_t pid() const { return pid_; }
    bool running();

    // Waits for the window with the title of the run, or of a program it started, to be
    // mapped; 0 on time-out.
    unsigned long find_window(std::chrono::milliseconds timeout = 15s);
    unsigned long window() const { return window_; }
    bool window_exists();
    // Client-area size and its position on the screen, of the run's window or another.
    bool client_geometry(int* x, int* y, int* width, int* height);
    bool geometry_of(unsigned long window, int* x, int* y, int* width, int* height);
    std::string window_class();
    // Width and height of the first picture of the window's icon (_NET_WM_ICON).
    bool icon_size(int* width, int* height);
    // ImageMagick's import of the window at 8 bits a channel; the format follows the
    // file's extension.
    bool screenshot(const std::filesystem::path& file);
    std::optional<Picture> screenshot_picture();
    // Gives the keyboard focus to a window of the harness's own, and back to the run's.
    bool focus_away();
    bool focus_back();
    // Maps a black window over the client area for a moment and takes it away again, so
    // the window has to repaint what was hidden.
    bool obscure(std::chrono::milliseconds duration = 300ms);

    // Real input, at client-area positions of the window.
    void key(const std::string& keysym);  // press and release, e.g. "Escape", "shift+a"
    void key_down(const std::string& keysym);
    void key_up(const std::string& keysym);
    void mouse_move(int x, int y);
    void button_down(int button);  // 1 left, 2 middle, 3 right
    void button_up(int button);
    void click(int x, int y, int button = 1);
    void wheel(int x, int y, int notches);  // positive: away from the user
    void drag(int x1, int y1, int x2, int y2, int button = 1, int steps = 4);

    // Closing: the window manager's close request, or a signal to the process.
    bool close_window();
    bool signal(int signal_number);
    // Waits for the process to end; its exit status (signal n as 128 + n), or nothing.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout = 15s);
    std::optional<int> exit_status() const { return exit_status_; }

    std::string log() const;
    std::vector<std::string> log_texts() const;  // log.txt lines without their numbers
    std::string output() const;                  // standard output
    std::string errors() const;                  // standard error
    bool wait_for_output(const std::string& text, std::chrono::milliseconds timeout = 5s);
    bool wait_for_log(const std::string& text, std::chrono::milliseconds timeout = 5s);
    bool file_exists(const std::string& name) const;

    // What the run showed, for a failing test's message.
    std::string describe() const;

private:
    void xdotool(std::vector<std::string> arguments);
    void pause() const;

    E2eOptions options_;
    std::filesystem::path work_dir_;
    pid_t pid_ = -1;
    std::optional<int> exit_status_;
    int stdout_pipe_ = -1;  // the read end of stdout_full_pipe, held and never read
    unsigned long window_ = 0;
    unsigned long focus_window_ = 0;
    void* display_ = nullptr;
};
