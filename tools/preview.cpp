// `ombrel preview [--page N] [--out DIR] SRC`: the issue in SRC built and shown in the
// presentation's window, rebuilt and shown again in place whenever one of its sources is
// saved. The preview's folder (DIR, kept; or a temporary one removed at the end) holds the
// data folder DIR/data, the staging folder a build writes into, and the engine's working
// files (run.lock, log.txt).
//
// Three kinds of process: this one watches the sources (inotify on their folders, as
// editors save by writing a new file and renaming it over the old one) and signals; a
// build runs in a child of its own, as a fault in a source ends a build with its file,
// line and reason; and the engine is the `wellnote` program found beside this tool, run
// with --data DIR/data, in the preview's folder. A build writes only the parts the changes
// touch (preview_select.h) into the staging folder; its files are then renamed into the
// data folder, the compiled manifest last, and the engine is asked to reload (SIGUSR1,
// app/reload.h): the same page at the same scroll. A build that fails leaves the data
// folder and the window as they were, and its changes are built again with the next save.
//
// Closing the window ends the preview with the engine's exit status; SIGINT, SIGTERM and
// SIGHUP end the engine as closing does, and then the preview. Exit 1 when the preview
// cannot start (no engine, a folder it cannot make), 2 with a line naming the argument for
// bad arguments.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/builder/content_build.h"
#include "content/builder/manifest.h"
#include "core/file.h"
#include "tools/commands.h"
#include "tools/output.h"
#include "tools/preview_select.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Saves come as a burst of events (a write, a rename, an attribute change); a build
// starts once the sources have been still for this long.
constexpr auto PREVIEW_QUIET = std::chrono::milliseconds(30);
// A build's exit status when none of its changes touches the issue.
constexpr int PREVIEW_NOTHING_TO_BUILD = 3;
constexpr uint32_t PREVIEW_EVENTS = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE;

struct Preview {
    std::string source;       // SRC, absolute and normal
    std::string folder;       // the preview's folder
    bool temporary = false;   // made here, removed at the end
    std::string data;         // folder/data, the data folder shown
    std::string staging;      // folder/staging, where a build writes
    std::string inputs_file;  // folder/inputs.txt, the files a good build read
    std::string engine;       // the engine program
    int page = -1;            // the page to open first, -1 for the cover

    pid_t engine_pid = -1;
    pid_t build_pid = -1;
    bool built = false;  // the data folder holds a good build
    bool ending = false;
    int status = 1;      // the exit status, the engine's once it has ended

    int notify = -1;
    int signals = -1;
    std::map<int, std::string> watches;  // watch descriptor to folder
    std::vector<std::string> inputs;     // the files the last good build read
    std::set<std::string> changed;       // changes not yet handed to a build
    std::set<std::string> pending;       // changes no good build has taken yet
    std::set<std::string> building;      // those the running build takes
    bool due = true;                     // changes came since the last build started
    Clock::time_point quiet_from;        // when the sources last changed
    Clock::time_point build_start;
};

bool preview_find_engine(Preview& preview)
{
    std::error_code error;
    const fs::path tool = fs::read_symlink("/proc/self/exe", error);
    // The places `ombrel publish` takes the engine from: the author tools' package's, found
    // from this tool's folder, then the build tree's own program.
    const fs::path places[] = {tool.parent_path() / OMBREL_INSTALLED_ENGINE_PROGRAM, OMBREL_BUILD_ENGINE_PROGRAM};
    for (const fs::path& place : places) {
        const fs::path engine = place.lexically_normal();
        if (!error && access(engine.c_str(), X_OK) == 0) {
            preview.engine = engine.string();
            return true;
        }
    }
    std::fprintf(stderr, "ombrel preview: no engine program at %s or %s\n", places[0].c_str(), places[1].c_str());
    return false;
}

int preview_parse(int argc, char** argv, Preview& preview)
{
    const char* out = nullptr;
    const char* source = nullptr;
    for (int i = 0; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--page") == 0) {
            if (!has_value)
                return tool_refuse("preview", "missing N after", argv[i]);
            char* end = nullptr;
            const long page = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || page < 0 || page >= ISSUE_MAX_PAGES)
                return tool_refuse("preview", "not a page number", argv[i]);
            preview.page = int(page);
        } else if (std::strcmp(argv[i], "--out") == 0) {
            if (!has_value)
                return tool_refuse("preview", "missing DIR after", argv[i]);
            out = argv[++i];
        } else if (std::strncmp(argv[i], "--", 2) == 0) {
            return tool_refuse("preview", "unknown option", argv[i]);
        } else if (source) {
            return tool_refuse("preview", "unexpected argument", argv[i]);
        } else {
            source = argv[i];
        }
    }
    if (!source)
        return tool_refuse("preview", "missing SRC");
    std::error_code error;
    if (!fs::is_regular_file(fs::path(source) / "issue.txt", error))
        return tool_refuse("preview", "no issue.txt in", source);
    preview.source = preview_path(source);
    if (!preview_find_engine(preview))
        return 1;
    if (out) {
        preview.folder = preview_path(out);
    } else {
        std::string pattern = (fs::temp_directory_path(error) / "ombrel-preview-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "ombrel preview: cannot make a temporary folder\n");
            return 1;
        }
        preview.folder = pattern;
        preview.temporary = true;
    }
    preview.data = preview.folder + "/data";
    preview.staging = preview.folder + "/staging";
    preview.inputs_file = preview.folder + "/inputs.txt";
    return 0;
}

void preview_watch(Preview& preview, const std::string& folder)
{
    for (const auto& [descriptor, watched] : preview.watches)
        if (watched == folder)
            return;
    const int descriptor = inotify_add_watch(preview.notify, folder.c_str(), PREVIEW_EVENTS | IN_ONLYDIR);
    if (descriptor >= 0)
        preview.watches[descriptor] = folder;
}

// The folders of the sources, and of every file the last good build read.
void preview_watch_sources(Preview& preview)
{
    for (const char* folder : {"", "/pages", "/scores"})
        preview_watch(preview, preview.source + folder);
    for (const std::string& input : preview.inputs)
        preview_watch(preview, fs::path(input).parent_path().string());
}

// The sources of the issue as its manifest names them now, and the other files the last
// good build read.
PreviewSources preview_sources(const Preview& preview)
{
    PreviewSources sources;
    sources.manifest = preview_path(preview.source + "/issue.txt");
    sources.look = {preview_path(preview.source + "/layout.txt"), preview_path(preview.source + "/backgrounds.txt")};
    const Manifest manifest = manifest_read(sources.manifest);
    for (const ManifestPage& page : manifest.pages)
        sources.pages[preview_path(preview.source + "/pages/" + page.source)] = page.source;
    for (const ConfigLine& track : manifest.tracks)
        sources.scores[preview_path(preview.source + "/scores/" + track.words[1])] = track.words[1];
    for (const std::string& input : preview.inputs)
        if (input != sources.manifest && !sources.look.count(input) && !sources.pages.count(input) &&
            !sources.scores.count(input))
            sources.others.insert(input);
    return sources;
}

bool preview_write_inputs(const Preview& preview, const std::vector<std::string>& inputs)
{
    ToolOutput out;
    if (!tool_output_open(out, "preview", preview.inputs_file.c_str(), {}))
        return false;
    bool written = true;
    for (const std::string& input : inputs)
        written = written && std::fprintf(out.file, "%s\n", preview_path(input).c_str()) > 0;
    return tool_output_close(out, "preview", written);
}

// A child of this process, with the output written so far flushed first, asking for
// SIGTERM when this process ends, however it ends, so that no engine or build outlives
// the preview.
pid_t preview_fork()
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
    }
    return child;
}

// The build, in its own process: the parts its changes touch (everything for the first
// build) into the staging folder, the compiled manifest there too, and the list of the
// files read; a fault in a source ends it with exit 1 and the fault on standard error.
[[noreturn]] void preview_build(const Preview& preview)
{
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_UNBLOCK, &all, nullptr);
    close(preview.notify);
    close(preview.signals);
    ContentSelection parts;
    if (preview.built) {
        parts = preview_nothing(preview.data);
        const PreviewSources sources = preview_sources(preview);
        bool touched = false;
        for (const std::string& path : preview.building)
            touched = preview_select(sources, path, parts) || touched;
        if (!touched)
            _exit(PREVIEW_NOTHING_TO_BUILD);
    }
    ContentBuild built = content_build(preview.source, preview.staging, parts);
    // A rebuild of some parts reads only their files: the others' stay watched.
    if (preview.built)
        for (const std::string& input : preview.inputs)
            if (std::find(built.inputs.begin(), built.inputs.end(), input) == built.inputs.end())
                built.inputs.push_back(input);
    const bool written = tool_build_manifest("preview", preview.source, preview.staging, built.issue) &&
                         preview_write_inputs(preview, built.inputs);
    _exit(written ? 0 : 1);
}

void preview_start_build(Preview& preview)
{
    std::error_code error;
    fs::remove_all(preview.staging, error);
    fs::create_directories(preview.staging, error);
    preview.building = preview.pending;
    preview.due = false;
    preview.build_start = Clock::now();
    preview.build_pid = preview_fork();
    if (preview.build_pid == 0)
        preview_build(preview);
    if (preview.build_pid < 0)
        std::fprintf(stderr, "ombrel preview: cannot start a build\n");
}

void preview_start_engine(Preview& preview)
{
    const std::string flag = "--data";
    preview.engine_pid = preview_fork();
    if (preview.engine_pid == 0) {
        // Reload requests stay held back, as they are here, until the engine takes them.
        sigset_t taken;
        sigfillset(&taken);
        sigdelset(&taken, SIGUSR1);
        sigprocmask(SIG_UNBLOCK, &taken, nullptr);
        if (chdir(preview.folder.c_str()) != 0)
            _exit(126);
        execl(preview.engine.c_str(), "wellnote", flag.c_str(), preview.data.c_str(), static_cast<char*>(nullptr));
        std::fprintf(stderr, "ombrel preview: cannot run %s\n", preview.engine.c_str());
        _exit(127);
    }
    if (preview.engine_pid < 0) {
        std::fprintf(stderr, "ombrel preview: cannot start %s\n", preview.engine.c_str());
        preview.ending = true;
        return;
    }
    if (preview.page >= 0)
        sigqueue(preview.engine_pid, SIGUSR1, sigval{.sival_int = preview.page + 1});
}

// The staging folder's files renamed into the data folder, the compiled manifest last,
// so that the engine never reads a manifest whose pictures are not in place; their names.
std::string preview_place(const Preview& preview)
{
    std::string names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(preview.staging, error)) {
        const std::string name = entry.path().filename().string();
        if (name == ISSUE_FILE)
            continue;
        fs::rename(entry.path(), fs::path(preview.data) / name, error);
        names += " " + name;
    }
    fs::rename(fs::path(preview.staging) / ISSUE_FILE, fs::path(preview.data) / ISSUE_FILE, error);
    return names;
}

void preview_read_inputs(Preview& preview)
{
    std::ifstream in(preview.inputs_file);
    preview.inputs.clear();
    for (std::string line; std::getline(in, line);)
        preview.inputs.push_back(line);
}

void preview_build_ended(Preview& preview, int wait_status)
{
    preview.build_pid = -1;
    const int status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    if (preview.ending)
        return;
    if (status == PREVIEW_NOTHING_TO_BUILD) {
        for (const std::string& path : preview.building)
            preview.pending.erase(path);
        return;
    }
    if (status != 0) {
        std::fprintf(stderr, "ombrel preview: %s\n",
                     preview.built ? "the window keeps the last good build" : "waiting for sources that build");
        return;
    }
    std::error_code error;
    fs::create_directories(preview.data, error);
    const std::string names = preview_place(preview);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - preview.build_start);
    std::printf("ombrel preview: built%s in %lld ms\n", names.c_str(), static_cast<long long>(took.count()));
    std::fflush(stdout);
    for (const std::string& path : preview.building)
        preview.pending.erase(path);
    preview_read_inputs(preview);
    preview_watch_sources(preview);
    if (!preview.built) {
        preview.built = true;
        preview_start_engine(preview);
    } else if (preview.engine_pid > 0) {
        sigqueue(preview.engine_pid, SIGUSR1, sigval{.sival_int = 0});
    }
}

// Asks the engine and the build to end: the engine ends as closing its window does.
void preview_end(Preview& preview)
{
    preview.ending = true;
    if (preview.build_pid > 0)
        kill(preview.build_pid, SIGTERM);
    if (preview.engine_pid > 0)
        kill(preview.engine_pid, SIGTERM);
}

void preview_take_children(Preview& preview)
{
    int wait_status = 0;
    pid_t child;
    while ((child = waitpid(-1, &wait_status, WNOHANG)) > 0) {
        if (child == preview.engine_pid) {
            preview.engine_pid = -1;
            preview.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
            preview_end(preview);
        } else if (child == preview.build_pid) {
            preview_build_ended(preview, wait_status);
        }
    }
}

void preview_take_signals(Preview& preview)
{
    signalfd_siginfo info{};
    while (read(preview.signals, &info, sizeof info) == sizeof info) {
        if (info.ssi_signo == SIGCHLD)
            preview_take_children(preview);
        else
            preview_end(preview);
    }
}

void preview_take_changes(Preview& preview)
{
    alignas(inotify_event) char buffer[16384];
    ssize_t length;
    while ((length = read(preview.notify, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            const auto folder = preview.watches.find(event->wd);
            if (event->mask & IN_Q_OVERFLOW) {
                // Changes were lost: each file the build reads may be one of them.
                preview.changed.insert(preview.inputs.begin(), preview.inputs.end());
                preview.quiet_from = Clock::now();
            } else if (event->mask & IN_IGNORED) {
                if (folder != preview.watches.end())
                    preview.watches.erase(folder);  // a folder removed: watched again once it builds
            } else if (event->len > 0 && !(event->mask & IN_ISDIR) && folder != preview.watches.end()) {
                preview.changed.insert(folder->second + "/" + event->name);
                preview.quiet_from = Clock::now();
            }
        }
    }
}

// The changes that may touch the issue: a file the last good build read; while no good
// build has taken every change yet, any file of the watched folders (a source the
// manifest names may just have been made).
void preview_hand_over_changes(Preview& preview)
{
    for (const std::string& path : preview.changed) {
        bool input = false;
        for (const std::string& read : preview.inputs)
            input = input || read == path;
        if (input || !preview.pending.empty() || !preview.built) {
            preview.pending.insert(path);
            preview.due = true;
        }
    }
    preview.changed.clear();
}

int preview_loop(Preview& preview)
{
    while (preview.engine_pid > 0 || preview.build_pid > 0 || !preview.ending) {
        if (!preview.ending && preview.build_pid < 0 && preview.due)
            preview_start_build(preview);
        int timeout = -1;
        if (!preview.changed.empty()) {
            const auto left = PREVIEW_QUIET - (Clock::now() - preview.quiet_from);
            timeout = std::max(0, int(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1);
        }
        pollfd ready[2] = {{preview.signals, POLLIN, 0}, {preview.notify, POLLIN, 0}};
        poll(ready, 2, timeout);
        preview_take_signals(preview);
        preview_take_changes(preview);
        if (!preview.changed.empty() && Clock::now() - preview.quiet_from >= PREVIEW_QUIET)
            preview_hand_over_changes(preview);
    }
    return preview.status;
}

}  // namespace

int tool_preview(int argc, char** argv)
{
    Preview preview;
    if (const int usage = preview_parse(argc, argv, preview))
        return usage;
    std::error_code error;
    fs::create_directories(preview.data, error);
    if (error) {
        std::fprintf(stderr, "ombrel preview: cannot make %s\n", preview.data.c_str());
        return 1;
    }
    if (file_lock((preview.folder + "/preview.lock").c_str()) == FILE_LOCK_BUSY) {
        std::fprintf(stderr, "ombrel preview: another preview holds %s\n", preview.folder.c_str());
        return 1;
    }
    // The signals this process takes are read from a descriptor; SIGUSR1, the engine's
    // reload request, is held too, so that the engine starts with it held.
    sigset_t taken;
    sigemptyset(&taken);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&taken, signal_number);
    sigset_t held = taken;
    sigaddset(&held, SIGUSR1);
    sigprocmask(SIG_BLOCK, &held, nullptr);
    preview.signals = signalfd(-1, &taken, SFD_NONBLOCK | SFD_CLOEXEC);
    preview.notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (preview.signals < 0 || preview.notify < 0) {
        std::fprintf(stderr, "ombrel preview: cannot watch the sources\n");
        return 1;
    }
    preview_watch_sources(preview);
    const int status = preview_loop(preview);
    fs::remove_all(preview.staging, error);
    if (preview.temporary)
        fs::remove_all(preview.folder, error);
    return status;
}
