// Hostile working folders: what an attacker or an unlucky user can put where the program
// opens files by name, and the ways it can be started that used to stop it. In every case
// the run shows its window, ends within its bound once SIGTERM asks it to, leaves no
// marker file of its own behind and changes nothing outside its folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "harness.h"
#include "support/jpeg_encode.h"

namespace {

namespace fs = std::filesystem;

constexpr auto READY_BOUND = 10s;  // from the start to the window
constexpr auto SETTLE = 1500ms;    // the run goes on this long before SIGTERM
constexpr auto END_BOUND = 3s;     // from SIGTERM to the end of the process
// Between signals sent together: long enough that the first has surely been taken, as
// on a loaded machine, so that the second is a signal of its own.
constexpr auto SIGTERM_GAP = 50ms;
constexpr const char* PRECIOUS = "a file outside the working folder\n";

// What a case works on: the working folder, a folder outside it, and for one case an X
// server of its own.
struct Hostile {
    fs::path work;
    fs::path outside;
    std::unique_ptr<E2eXvfb> display;
};

struct HostileCase {
    const char* name;
    void (*options)(E2eOptions&, Hostile&);  // null: the defaults
    void (*set_up)(const Hostile&);          // the folder, after data/ is made; null: nothing
    void (*during)(const Hostile&);          // once the window is up; null: nothing
    int exit_status;                         // 0: shutdown ran
    int sigterms = 1;                        // sent SIGTERM_GAP apart to end the run
    const char* errors = nullptr;            // what standard error holds, when it is checked
    std::chrono::milliseconds settle = SETTLE;
    std::chrono::milliseconds end_bound = END_BOUND;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

void make_fifo(const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path; }

void write_bytes(const fs::path& path, const std::string& bytes)
{
    fs::remove(path);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::string read_whole(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A second run started in the folder the first one holds: it says so and ends at once,
// and the first run's log and marker files are as they were.
void second_run_in_the_folder(const Hostile& h)
{
    const std::string log_before = read_whole(h.work / "log.txt");
    const auto markers_before = fs::exists(h.work / "mem_dynamic");
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(h.work.c_str()) != 0)
            _exit(126);
        const int errors = open("second-run-errors", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errors, 2);
        execl(WELLNOTE_PATH, WELLNOTE_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    const bool ended = e2e_wait([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 5s);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(read_whole(h.work / "second-run-errors"),
              "another run holds this working folder (its run.lock); this one ends without touching it\n");
    fs::remove(h.work / "second-run-errors");
    const std::string log_after = read_whole(h.work / "log.txt");
    EXPECT_EQ(log_after.substr(0, log_before.size()), log_before);
    EXPECT_EQ(fs::exists(h.work / "mem_dynamic"), markers_before);
}

void break_both_tracks(const Hostile& h)
{
    write_bytes(h.work / "data/music1.ogg", "not a track");
    write_bytes(h.work / "data/music2.ogg", "not a track");
}

const HostileCase HOSTILE_CASES[] = {
    {"prop_config is /dev/zero", nullptr,
     [](const Hostile& h) { fs::create_symlink("/dev/zero", h.work / "prop_config"); }, nullptr, 0},
    {"prop_config is a FIFO", nullptr, [](const Hostile& h) { make_fifo(h.work / "prop_config"); }, nullptr, 0},
    {"the cover picture is a FIFO", nullptr,
     [](const Hostile& h) {
         fs::remove(h.work / "data/cover.jpg");
         make_fifo(h.work / "data/cover.jpg");
     },
     nullptr, 0},
    {"music1.ogg is a FIFO", nullptr,
     [](const Hostile& h) {
         fs::remove(h.work / "data/music1.ogg");
         make_fifo(h.work / "data/music1.ogg");
     },
     nullptr, 0},
    {"music2.ogg is a FIFO, music1.ogg broken", nullptr,
     [](const Hostile& h) {
         write_bytes(h.work / "data/music1.ogg", "not a track");
         fs::remove(h.work / "data/music2.ogg");
         make_fifo(h.work / "data/music2.ogg");
     },
     nullptr, 0},
    {"mem_dynamic is a FIFO", nullptr, [](const Hostile& h) { make_fifo(h.work / "mem_dynamic"); }, nullptr, 0},
    {"mem_dynamic links to a file outside", nullptr,
     [](const Hostile& h) { fs::create_symlink(h.outside / "precious", h.work / "mem_dynamic"); }, nullptr, 0},
    {"mem_storage is an empty directory", nullptr,
     [](const Hostile& h) { fs::create_directory(h.work / "mem_storage"); }, nullptr, 0},
    {"log.txt is an empty directory", nullptr, [](const Hostile& h) { fs::create_directory(h.work / "log.txt"); },
     nullptr, 0},
    {"log.txt swapped for a link during the run, both tracks broken", nullptr, break_both_tracks,
     [](const Hostile& h) {
         // Renamed into place, as the run writes a line every frame.
         fs::create_symlink(h.outside / "precious", h.work / "link");
         fs::rename(h.work / "link", h.work / "log.txt");
     },
     0},
    {"stdout a full pipe nobody reads, both tracks broken",
     [](E2eOptions& options, Hostile&) { options.stdout_full_pipe = true; }, break_both_tracks, nullptr, 0},
    {"285-byte pictures that claim 16384 x 16384", nullptr,
     [](const Hostile& h) {
         for (const char* name : {"loading.jpg", "cover.jpg", "back1.jpg"})
             write_bytes(h.work / "data" / name, jpeg_flat_grey(16384, 16384, 145));
     },
     nullptr, 0},
    {"buffer 67108860", [](E2eOptions& options, Hostile&) { options.prop_config = "buffer 67108860\n@\n"; },
     nullptr, nullptr, 0},
    {"the cover's pictures missing or refused", nullptr,
     [](const Hostile& h) {
         fs::remove(h.work / "data/cover.jpg");
         write_bytes(h.work / "data/back1.jpg", "not a picture");
     },
     nullptr, 0, 1,
     "picture: data/back1.jpg: expected a marker; drawn without it\n"
     "picture: data/cover.jpg: cannot open the file; drawn without it\n"},
    // Start-up decodes them for about two seconds; the signal comes half a second after
    // the window, and the decode stops at its next band.
    {"SIGTERM while large pictures decode", nullptr,
     [](const Hostile& h) {
         const std::string large = jpeg_flat_grey(16384, 16384, size_t(16384) * 16384 / 64 / 4);
         for (const char* name : {"water.jpg", "water2.jpg", "back1.jpg", "cover.jpg"})
             write_bytes(h.work / "data" / name, large);
     },
     nullptr, 0, 1, "", 0ms, 1s},
    // `timeout` and scripts send their signal twice: two at once ask only once.
    {"two SIGTERMs sent together", nullptr, nullptr, nullptr, 0, 2},
    {"a second run in the same working folder", nullptr, nullptr, second_run_in_the_folder, 0},
    // The main thread blocks in a request the stopped server never answers; the signal's
    // watchdog ends the run, which then dies of the signal.
    {"the display server stops answering",
     [](E2eOptions& options, Hostile& h) {
         h.display = std::make_unique<E2eXvfb>("800x600x24");
         options.environment = {{"DISPLAY", h.display->name()}};
     },
     nullptr, [](const Hostile& h) { h.display->stop(); }, 128 + SIGTERM},
};

// The kind of each name a run may leave or change: missing, a regular file, a link, a
// directory, a FIFO.
std::map<std::string, fs::file_type> kinds(const fs::path& work)
{
    std::map<std::string, fs::file_type> found;
    for (const char* name : {"mem_dynamic", "mem_storage", "log.txt", "prop_config"})
        found[name] = fs::symlink_status(work / name).type();
    return found;
}

std::string listing(const fs::path& dir)
{
    std::string names;
    for (const auto& entry : fs::directory_iterator(dir))
        names += entry.path().filename().string() + " ";
    return names;
}

class HostileFolder : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFolder, RunEndsInTimeAndTouchesNothingOutside)
{
    const HostileCase& c = GetParam();
    Hostile h;
    h.outside = fs::temp_directory_path() / ("ombrel-outside-" + std::to_string(getpid()));
    fs::create_directories(h.outside);
    write_bytes(h.outside / "precious", PRECIOUS);
    E2eOptions options;
    if (c.options)
        c.options(options, h);
    E2eRun run(options);
    h.work = run.work_dir();
    fs::create_directory(h.work / "data");
    for (const auto& entry : fs::directory_iterator(E2E_DATA_DIR))
        fs::copy_file(entry.path(), h.work / "data" / entry.path().filename());
    if (c.set_up)
        c.set_up(h);
    const auto before = kinds(h.work);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.start());
    const bool ready = h.display ? run.wait_for_log("MAIN: set palette", READY_BOUND) : run.find_window(READY_BOUND) != 0;
    const auto ready_at = std::chrono::steady_clock::now();
    EXPECT_TRUE(ready) << "no window within the bound\n" << run.describe();
    std::this_thread::sleep_for(c.settle);
    if (c.during)
        c.during(h);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(run.running()) << run.describe();
    const auto asked = std::chrono::steady_clock::now();
    for (int i = 0; i < c.sigterms; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(SIGTERM_GAP);
        run.signal(SIGTERM);
    }
    const std::optional<int> status = run.wait_exit(c.end_bound);
    const auto ended = std::chrono::steady_clock::now();
    const auto ms = [](auto d) { return long(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); };
    std::printf("[ hostile ] %s: %s after %ld ms; %s %ld ms after SIGTERM\n", c.name, ready ? "window" : "no window",
                ms(ready_at - start), status ? ("ended with " + std::to_string(*status)).c_str() : "still running",
                ms(ended - asked));
    EXPECT_EQ(status, std::optional<int>(c.exit_status)) << run.describe();

    // What the case put in place is still there as it was, and no marker file the run
    // wrote itself is left.
    const auto after = kinds(h.work);
    for (const auto& [name, kind] : before) {
        if (kind != fs::file_type::not_found || name.rfind("mem_", 0) == 0) {
            EXPECT_EQ(int(after.at(name)), int(kind)) << name << "\n" << run.describe();
        }
    }
    if (c.exit_status == 0 && before.at("log.txt") == fs::file_type::not_found && !c.during) {
        EXPECT_NE(run.log().find("BYE !"), std::string::npos) << run.describe();
    }
    if (c.errors) {
        EXPECT_EQ(run.errors(), c.errors);
    }
    EXPECT_EQ(listing(h.outside), "precious ");
    std::ifstream precious(h.outside / "precious");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(precious), {}), PRECIOUS);
    fs::remove_all(h.outside);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFolder, testing::ValuesIn(HOSTILE_CASES), [](const auto& info) {
    std::string name = info.param.name;
    std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
});

}  // namespace
