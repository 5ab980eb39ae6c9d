#include "tools/output.h"

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "core/mem.h"

// The temporary file being written, for the signal handler to remove with the memory's
// marker files: a command that is interrupted leaves nothing behind. One output at a
// time per process.
static char output_pending[4096];

static void output_on_signal(int signal_number)
{
    if (output_pending[0])
        unlink(output_pending);
    mem_markers_remove();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void tool_output_take_signals()
{
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
        signal(signal_number, output_on_signal);
}

static void output_guard(const std::string& temporary)
{
    if (temporary.size() < sizeof output_pending)
        std::memcpy(output_pending, temporary.c_str(), temporary.size() + 1);
}

static void output_unguard()
{
    output_pending[0] = '\0';
}

static bool output_same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A name beside `path` that no other file has yet, made as an empty file that only this
// process writes; its mode follows the umask as a file made by fopen would.
static FILE* output_make_temporary(const std::string& path, std::string& temporary)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    temporary = folder + (slash == std::string::npos ? "/" : "") + "." + name + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return nullptr;
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(temporary.c_str());
    }
    return file;
}

static bool output_begin(ToolOutput& output, const char* command, const char* path, const struct stat* inputs,
                         size_t input_count)
{
    output = ToolOutput{};
    output.path = path;
    struct stat target;
    if (stat(path, &target) == 0) {
        for (size_t i = 0; i < input_count; ++i) {
            if (output_same_file(target, inputs[i])) {
                std::fprintf(stderr, "ombrel %s: %s: the output would overwrite an input\n", command, path);
                return false;
            }
        }
    }
    // A device or a pipe (/dev/null, a terminal, a FIFO) is written straight into: there is
    // no file to put in its place, and renaming over it would replace the device.
    if (stat(path, &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
        output.file = std::fopen(path, "wb");
        if (!output.file)
            std::fprintf(stderr, "ombrel %s: %s: cannot open for writing\n", command, path);
        return output.file != nullptr;
    }
    output.file = output_make_temporary(output.path, output.temporary);
    if (!output.file) {
        std::fprintf(stderr, "ombrel %s: %s: cannot open for writing\n", command, path);
        return false;
    }
    output_guard(output.temporary);
    return true;
}

bool tool_output_open(ToolOutput& output, const char* command, const char* path,
                      std::initializer_list<const char*> inputs)
{
    struct stat found[8];
    size_t count = 0;
    for (const char* input : inputs)
        if (count < sizeof found / sizeof found[0] && stat(input, &found[count]) == 0)
            ++count;
    return output_begin(output, command, path, found, count);
}

bool tool_output_open_beside(ToolOutput& output, const char* command, const char* path, const char* inputs_folder)
{
    struct stat target;
    if (stat(path, &target) == 0 && S_ISREG(target.st_mode)) {
        if (DIR* folder = opendir(inputs_folder)) {
            bool clash = false;
            while (const dirent* entry = readdir(folder)) {
                const std::string input = std::string(inputs_folder) + "/" + entry->d_name;
                struct stat found;
                if (stat(input.c_str(), &found) == 0 && S_ISREG(found.st_mode) && output_same_file(found, target))
                    clash = true;
            }
            closedir(folder);
            if (clash)
                return output_begin(output, command, path, &target, 1);
        }
    }
    return output_begin(output, command, path, nullptr, 0);
}

bool tool_output_close(ToolOutput& output, const char* command, bool written, bool quiet)
{
    bool placed = std::fclose(output.file) == 0 && written;
    output.file = nullptr;
    if (!output.temporary.empty()) {
        if (placed)
            placed = std::rename(output.temporary.c_str(), output.path.c_str()) == 0;
        if (!placed)
            unlink(output.temporary.c_str());
    }
    output_unguard();
    if (!placed && !quiet)
        std::fprintf(stderr, "ombrel %s: %s: write failed\n", command, output.path.c_str());
    return placed;
}
