#include "harness.h"

// GoogleTest before Xlib, whose macros (None, Status) would rename its declarations.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/temp_dir.h"

extern char** environ;

namespace {

// In a child: ends it when the test process ends, however that happens, so that no
// server, program or tool outlives a test that crashed or was killed.
void e2e_end_with_parent()
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// The exit status of a waitpid status word: the code, or 128 + the signal.
int e2e_status(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

std::vector<char*> e2e_pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Writes into the pipe until it is full.
void e2e_fill_pipe(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const std::string block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    fcntl(fd, F_SETFL, flags);
}

// The X server of the test process: the one DISPLAY names, or an Xvfb started here
// and ended when the process ends.
void e2e_display_ensure()
{
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        return;
    static const E2eXvfb server("1280x1024x24");
    if (!server.name().empty())
        setenv("DISPLAY", server.name().c_str(), 1);
}

// Windows come and go while they are looked at; an error about one that has just gone
// is no reason to end the test process.
int e2e_ignore_x_error(Display*, XErrorEvent*) { return 0; }

Display* e2e_x(void* display) { return static_cast<Display*>(display); }

bool e2e_cardinal(Display* display, Window window, Atom property, unsigned long* value)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success || !data)
        return false;
    const bool found = type == XA_CARDINAL && format == 32 && count == 1;
    if (found)
        *value = *reinterpret_cast<unsigned long*>(data);
    XFree(data);
    return found;
}

std::string e2e_window_name(Display* display, Window window)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        std::string name(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (type == utf8)
            return name;
    }
    char* plain = nullptr;
    if (XFetchName(display, window, &plain) && plain) {
        std::string name(plain);
        XFree(plain);
        return name;
    }
    return "";
}

// The process that started process `pid`, or 0.
pid_t e2e_parent_of(unsigned long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t name_end = line.rfind(')');  // the name may hold blanks and brackets
    std::istringstream fields(name_end == std::string::npos ? "" : line.substr(name_end + 1));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    return parent;
}

// The run's window: mapped, with the title and the process id of the run or of a program
// the run started (as `ombrel preview` starts the engine).
Window e2e_search(Display* display, Window parent, pid_t pid, const std::string& title, int depth)
{
    Window root, parent_of, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parent_of, &children, &count))
        return 0;
    Window found = 0;
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    for (unsigned int i = 0; i < count && !found; ++i) {
        unsigned long window_pid = 0;
        XWindowAttributes attributes;
        if (e2e_cardinal(display, children[i], pid_atom, &window_pid) &&
            (window_pid == static_cast<unsigned long>(pid) || e2e_parent_of(window_pid) == pid) &&
            e2e_window_name(display, children[i]) == title && XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        else if (depth > 0)
            found = e2e_search(display, children[i], pid, title, depth - 1);
    }
    if (children)
        XFree(children);
    return found;
}

std::string e2e_hex(unsigned long window)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}

}  // namespace

E2eXvfb::E2eXvfb(const std::string& screen)
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return;
    pid_ = fork();
    if (pid_ == 0) {
        e2e_end_with_parent();
        close(pipe_fds[0]);
        const int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        const std::string fd = std::to_string(pipe_fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_fds[1]);
    pollfd ready{pipe_fds[0], POLLIN, 0};
    char c;
    while (poll(&ready, 1, 10000) > 0 && read(pipe_fds[0], &c, 1) == 1 && c != '\n')
        number_ += c;
    close(pipe_fds[0]);
}

E2eXvfb::~E2eXvfb()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGCONT);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

std::string E2eXvfb::name() const { return number_.empty() ? std::string() : ":" + number_; }

void E2eXvfb::stop()
{
    if (pid_ > 0)
        kill(pid_, SIGSTOP);
}

bool e2e_wait(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
              std::chrono::milliseconds step)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(step);
    }
}

unsigned long e2e_find_top_window(const std::string& title, std::chrono::milliseconds timeout)
{
    e2e_display_ensure();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    Window found = 0;
    e2e_wait(
        [&] {
            Window root, parent, *children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
                return false;
            for (unsigned int i = 0; i < count && !found; ++i) {
                XWindowAttributes attributes;
                if (e2e_window_name(display, children[i]) == title &&
                    XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                    found = children[i];
            }
            if (children)
                XFree(children);
            return found != 0;
        },
        timeout, 50ms);
    XCloseDisplay(display);
    return found;
}

int e2e_command(const std::vector<std::string>& argv, std::chrono::milliseconds timeout)
{
    std::vector<std::string> arguments = argv;
    std::vector<char*> pointers = e2e_pointers(arguments);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        e2e_end_with_parent();
        execvp(pointers[0], pointers.data());
        _exit(127);
    }
    int status = 0;
    pid_t done = 0;
    e2e_wait([&] { return (done = waitpid(child, &status, WNOHANG)) != 0; }, timeout, 5ms);
    if (done != child) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    return e2e_status(status);
}

std::optional<Picture> e2e_shot(const std::filesystem::path& data, int page, const std::filesystem::path& out,
                                const std::vector<std::string>& options)
{
    std::vector<std::string> command = {OMBREL_PATH, "shot", "--data", data.string(), "--page", std::to_string(page)};
    command.insert(command.end(), options.begin(), options.end());
    command.push_back(out.string());
    if (e2e_command(command) != 0)
        return std::nullopt;
    return ppm_read(read_file(out));
}

E2eRun::E2eRun(E2eOptions options) : options_(std::move(options))
{
    e2e_display_ensure();
    std::string pattern = (std::filesystem::temp_directory_path() / "ombrel-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        work_dir_ = pattern;
    XSetErrorHandler(e2e_ignore_x_error);
    // A busy X server may refuse a connection for a moment; a run without one sees nothing.
    e2e_wait([&] { return (display_ = XOpenDisplay(nullptr)) != nullptr; }, 5s, 50ms);
}

E2eRun::~E2eRun()
{
    if (pid_ > 0 && !exit_status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (stdout_pipe_ >= 0)
        close(stdout_pipe_);
    if (display_) {
        if (focus_window_)
            XDestroyWindow(e2e_x(display_), focus_window_);
        XCloseDisplay(e2e_x(display_));
    }
    // A failed test keeps the directory for a look at what the run left there.
    const bool keep = ::testing::Test::HasFailure();
    if (!keep && !work_dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(work_dir_, ignored);
    }
}

bool E2eRun::start()
{
    if (work_dir_.empty() || pid_ > 0)
        return false;
    if (!options_.data_dir.empty())
        std::filesystem::create_directory_symlink(std::filesystem::absolute(options_.data_dir), work_dir_ / "data");
    if (!options_.prop_config.empty())
        std::ofstream(work_dir_ / "prop_config", std::ios::binary) << options_.prop_config;
    for (const auto& [name, bytes] : options_.files)
        std::ofstream(work_dir_ / name, std::ios::binary) << bytes;

    std::vector<std::pair<std::string, std::string>> settings = {{"SDL_AUDIODRIVER", options_.audio_driver}};
    if (options_.audio_driver == "disk")
        settings.emplace_back("SDL_DISKAUDIOFILE", audio_file().string());
    settings.insert(settings.end(), options_.environment.begin(), options_.environment.end());
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto& setting : settings)
            replaced = replaced || text.rfind(setting.first + "=", 0) == 0;
        if (!replaced)
            environment.push_back(text);
    }
    for (const auto& setting : settings)
        environment.push_back(setting.first + "=" + setting.second);
    std::vector<std::string> argv = {options_.program};
    argv.insert(argv.end(), options_.arguments.begin(), options_.arguments.end());
    std::vector<char*> argv_pointers = e2e_pointers(argv);
    std::vector<char*> environment_pointers = e2e_pointers(environment);
    const std::string out = (work_dir_ / "stdout.txt").string();
    const std::string err = (work_dir_ / "stderr.txt").string();
    const std::string dir = work_dir_.string();
    int pipe_fds[2] = {-1, -1};
    if (options_.stdout_full_pipe) {
        if (pipe2(pipe_fds, O_CLOEXEC) != 0)
            return false;
        e2e_fill_pipe(pipe_fds[1]);
        stdout_pipe_ = pipe_fds[0];
    }

    pid_ = fork();
    if (pid_ < 0)
        return false;
    if (pid_ == 0) {
        e2e_end_with_parent();
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        const int out_fd = options_.stdout_full_pipe ? pipe_fds[1] : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        execve(argv_pointers[0], argv_pointers.data(), environment_pointers.data());
        _exit(127);
    }
    if (pipe_fds[1] >= 0)
        close(pipe_fds[1]);
    return true;
}

bool E2eRun::running()
{
    if (pid_ <= 0 || exit_status_)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_status_ = e2e_status(status);
        return false;
    }
    return true;
}

unsigned long E2eRun::find_window(std::chrono::milliseconds timeout)
{
    Display* display = e2e_x(display_);
    if (!display)
        return 0;
    e2e_wait(
        [&] {
            window_ = e2e_search(display, DefaultRootWindow(display), pid_, options_.title, 2);
            return window_ != 0 || !running();
        },
        timeout, 50ms);
    if (window_) {
        // With no window manager the keyboard follows the pointer; give the window the focus.
        XSetInputFocus(display, window_, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
    }
    return window_;
}

bool E2eRun::window_exists()
{
    Display* display = e2e_x(display_);
    XWindowAttributes attributes;
    return display && window_ && XGetWindowAttributes(display, window_, &attributes) != 0;
}

bool E2eRun::client_geometry(int* x, int* y, int* width, int* height)
{
    return geometry_of(window_, x, y, width, height);
}

bool E2eRun::geometry_of(unsigned long window, int* x, int* y, int* width, int* height)
{
    Display* display = e2e_x(display_);
    XWindowAttributes attributes;
    if (!display || !window || !XGetWindowAttributes(display, window, &attributes))
        return false;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, x, y, &child);
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

std::string E2eRun::window_class()
{
    Display* display = e2e_x(display_);
    XClassHint hint{};
    if (!display || !window_ || !XGetClassHint(display, window_, &hint))
        return "";
    std::string name = hint.res_class ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return name;
}

bool E2eRun::icon_size(int* width, int* height)
{
    Display* display = e2e_x(display_);
    if (!display || !window_)
        return false;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display, window_, icon, 0, 2, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
            Success ||
        !data)
        return false;
    const bool found = type == XA_CARDINAL && format == 32 && count == 2;
    if (found) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        *width = static_cast<int>(values[0]);
        *height = static_cast<int>(values[1]);
    }
    XFree(data);
    return found;
}

bool E2eRun::screenshot(const std::filesystem::path& file)
{
    return window_ && e2e_command({"import", "-window", e2e_hex(window_), "-depth", "8", file.string()}) == 0;
}

std::optional<Picture> E2eRun::screenshot_picture()
{
    const std::filesystem::path file = work_dir_ / "screenshot.ppm";
    if (!screenshot(file))
        return std::nullopt;
    return ppm_read(read_file(file));
}

bool E2eRun::obscure(std::chrono::milliseconds duration)
{
    Display* display = e2e_x(display_);
    int x, y, width, height;
    if (!display || !client_geometry(&x, &y, &width, &height))
        return false;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    const Window cover = XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, cover);
    XSync(display, False);
    std::this_thread::sleep_for(duration);
    XDestroyWindow(display, cover);
    XSync(display, False);
    return true;
}

bool E2eRun::focus_away()
{
    Display* display = e2e_x(display_);
    if (!display)
        return false;
    if (!focus_window_) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        const int screen = DefaultScreen(display);
        focus_window_ = XCreateWindow(display, DefaultRootWindow(display), DisplayWidth(display, screen) - 1,
                                      DisplayHeight(display, screen) - 1, 1, 1, 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWOverrideRedirect, &attributes);
        XMapRaised(display, focus_window_);
        XSync(display, False);
    }
    XSetInputFocus(display, focus_window_, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    pause();
    return true;
}

bool E2eRun::focus_back()
{
    Display* display = e2e_x(display_);
    if (!display || !window_)
        return false;
    XSetInputFocus(display, window_, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    pause();
    return true;
}

void E2eRun::pause() const { std::this_thread::sleep_for(options_.input_gap); }

void E2eRun::xdotool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "xdotool");
    e2e_command(arguments);
    pause();
}

void E2eRun::key(const std::string& keysym) { xdotool({"key", keysym}); }
void E2eRun::key_down(const std::string& keysym) { xdotool({"keydown", keysym}); }
void E2eRun::key_up(const std::string& keysym) { xdotool({"keyup", keysym}); }

void E2eRun::mouse_move(int x, int y)
{
    xdotool({"mousemove", "--window", e2e_hex(window_), std::to_string(x), std::to_string(y)});
}

void E2eRun::button_down(int button) { xdotool({"mousedown", std::to_string(button)}); }
void E2eRun::button_up(int button) { xdotool({"mouseup", std::to_string(button)}); }

void E2eRun::click(int x, int y, int button)
{
    mouse_move(x, y);
    xdotool({"click", std::to_string(button)});
}

// X reports the wheel as buttons 4 (away from the user) and 5 (toward).
void E2eRun::wheel(int x, int y, int notches)
{
    mouse_move(x, y);
    const std::string button = notches > 0 ? "4" : "5";
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i)
        xdotool({"click", button});
}

void E2eRun::drag(int x1, int y1, int x2, int y2, int button, int steps)
{
    mouse_move(x1, y1);
    button_down(button);
    for (int step = 1; step <= steps; ++step)
        mouse_move(x1 + (x2 - x1) * step / steps, y1 + (y2 - y1) * step / steps);
    button_up(button);
}

// What a window manager sends when the close box is pressed.
bool E2eRun::close_window()
{
    Display* display = e2e_x(display_);
    if (!display || !window_)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window_, False, NoEventMask, &event);
    XSync(display, False);
    return sent != 0;
}

bool E2eRun::signal(int signal_number) { return pid_ > 0 && !exit_status_ && kill(pid_, signal_number) == 0; }

std::optional<int> E2eRun::wait_exit(std::chrono::milliseconds timeout)
{
    e2e_wait([&] { return !running(); }, timeout);
    return exit_status_;
}

std::string E2eRun::log() const { return read_file(work_dir_ / "log.txt"); }

std::vector<std::string> E2eRun::log_texts() const
{
    std::vector<std::string> texts;
    std::istringstream in(log());
    for (std::string line; std::getline(in, line);) {
        const size_t separator = line.find(": ");
        texts.push_back(separator == std::string::npos ? line : line.substr(separator + 2));
    }
    return texts;
}

std::string E2eRun::output() const { return read_file(work_dir_ / "stdout.txt"); }
std::string E2eRun::errors() const { return read_file(work_dir_ / "stderr.txt"); }

bool E2eRun::wait_for_output(const std::string& text, std::chrono::milliseconds timeout)
{
    return e2e_wait([&] { return output().find(text) != std::string::npos; }, timeout);
}

bool E2eRun::wait_for_log(const std::string& text, std::chrono::milliseconds timeout)
{
    return e2e_wait([&] { return log().find(text) != std::string::npos; }, timeout);
}

bool E2eRun::file_exists(const std::string& name) const { return std::filesystem::exists(work_dir_ / name); }

std::string E2eRun::describe() const
{
    std::ostringstream text;
    text << "working directory (kept when the test fails): " << work_dir_.string() << "\n";
    text << "exit status: " << (exit_status_ ? std::to_string(*exit_status_) : "none (running or not started)")
         << "\n";
    if (!display_)
        text << "the test had no connection to the X server\n";
    text << "--- log.txt\n" << log() << "--- stdout\n";
    const std::string out = output();
    text << (out.size() > 4000 ? "..." + out.substr(out.size() - 4000) : out);
    text << "--- stderr\n" << errors();
    if (std::filesystem::exists(work_dir_ / "screenshot.ppm"))
        text << "--- screenshot: " << (work_dir_ / "screenshot.ppm").string() << "\n";
    return text.str();
}
