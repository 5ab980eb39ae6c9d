#include "core/file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What stands at the name "it" before the open: made in a fresh working directory that
// also holds "target", a regular file with the bytes "target".
enum Thing { NOTHING, REGULAR, DIRECTORY, FIFO, LINK_TO_FILE, LINK_TO_DEVICE, HARD_LINK };

void make(Thing thing)
{
    write_file("target", "target");
    switch (thing) {
    case NOTHING:
        break;
    case REGULAR:
        write_file("it", "old bytes");
        break;
    case DIRECTORY:
        fs::create_directory("it");
        break;
    case FIFO:
        ASSERT_EQ(mkfifo("it", 0644), 0);
        break;
    case LINK_TO_FILE:
        fs::create_symlink("target", "it");
        break;
    case LINK_TO_DEVICE:
        fs::create_symlink("/dev/zero", "it");
        break;
    case HARD_LINK:
        fs::create_hard_link("target", "it");
        break;
    }
}

struct OpenCase {
    std::string name;
    Thing thing;
    FileMode mode;
    FileStatus status;
    const char* bytes_read;  // for a read that opened: what the stream holds
};

// A write and an append take and refuse the same things.
const struct {
    const char* name;
    Thing thing;
    FileStatus status;
} writing_cases[] = {
    {"Regular", REGULAR, FILE_OPENED},
    {"Missing", NOTHING, FILE_OPENED},
    {"Directory", DIRECTORY, FILE_DIRECTORY},
    {"Fifo", FIFO, FILE_NOT_REGULAR},
    {"LinkToAFile", LINK_TO_FILE, FILE_CANNOT_OPEN},
    {"HardLink", HARD_LINK, FILE_NOT_REGULAR},
};

// Every open returns at once: a FIFO without a writer or a reader does not wait.
std::vector<OpenCase> open_cases()
{
    std::vector<OpenCase> cases = {
        {"ReadRegular", REGULAR, FILE_READ, FILE_OPENED, "old bytes"},
        {"ReadMissing", NOTHING, FILE_READ, FILE_CANNOT_OPEN, nullptr},
        {"ReadDirectory", DIRECTORY, FILE_READ, FILE_DIRECTORY, nullptr},
        {"ReadFifo", FIFO, FILE_READ, FILE_NOT_REGULAR, nullptr},
        {"ReadFollowsALinkToAFile", LINK_TO_FILE, FILE_READ, FILE_OPENED, "target"},
        {"ReadLinkToADevice", LINK_TO_DEVICE, FILE_READ, FILE_NOT_REGULAR, nullptr},
        {"ReadHardLink", HARD_LINK, FILE_READ, FILE_OPENED, "target"},
    };
    for (const auto& [mode, verb] : {std::pair{FILE_WRITE, "Write"}, std::pair{FILE_APPEND, "Append"}})
        for (const auto& c : writing_cases)
            cases.push_back({verb + std::string(c.name), c.thing, mode, c.status, nullptr});
    return cases;
}

class FileOpen : public testing::TestWithParam<OpenCase> {};

// A stream only for a regular file; a write truncates and an append keeps what was there,
// and only after the checks: a refused open leaves every file as it was.
TEST_P(FileOpen, TakesOnlyRegularFiles)
{
    const OpenCase& c = GetParam();
    TempWorkDir dir;
    make(c.thing);
    FileStatus status = FILE_OPENED;
    FILE* stream = file_open("it", c.mode, &status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(stream != nullptr, c.status == FILE_OPENED);
    if (stream && c.mode == FILE_READ) {
        char bytes[32] = {};
        const size_t got = std::fread(bytes, 1, sizeof bytes - 1, stream);
        EXPECT_EQ(std::string(bytes, got), c.bytes_read);
    }
    if (stream && c.mode != FILE_READ)
        std::fputs("new", stream);
    if (stream)
        std::fclose(stream);
    EXPECT_EQ(read_file("target"), "target");
    if (c.status == FILE_OPENED && c.mode == FILE_WRITE) {
        EXPECT_EQ(read_file("it"), "new");
    }
    if (c.status == FILE_OPENED && c.mode == FILE_APPEND) {
        EXPECT_EQ(read_file("it"), c.thing == REGULAR ? "old bytesnew" : "new");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FileOpen, testing::ValuesIn(open_cases()), [](const auto& info) { return info.param.name; });

TEST(FileOpen, StatusMayBeLeftOut)
{
    TempWorkDir dir;
    EXPECT_EQ(file_open("missing", FILE_READ), nullptr);
    FILE* stream = file_open("made", FILE_WRITE);
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    EXPECT_TRUE(fs::is_regular_file("made"));
}

struct RemoveCase {
    const char* name;
    Thing thing;
    bool removed;
};

class FileRemove : public testing::TestWithParam<RemoveCase> {};

// Only a regular file goes; a link goes neither itself nor with what it names.
TEST_P(FileRemove, DeletesOnlyRegularFiles)
{
    const RemoveCase& c = GetParam();
    TempWorkDir dir;
    make(c.thing);
    const fs::file_type before = fs::symlink_status("it").type();
    EXPECT_EQ(file_remove("it"), c.removed);
    EXPECT_EQ(fs::symlink_status("it").type(), c.removed ? fs::file_type::not_found : before);
    EXPECT_EQ(read_file("target"), "target");
}

INSTANTIATE_TEST_SUITE_P(Cases, FileRemove,
                         testing::Values(RemoveCase{"Regular", REGULAR, true}, RemoveCase{"Missing", NOTHING, false},
                                         RemoveCase{"EmptyDirectory", DIRECTORY, false}, RemoveCase{"Fifo", FIFO, false},
                                         RemoveCase{"LinkToAFile", LINK_TO_FILE, false},
                                         RemoveCase{"HardLink", HARD_LINK, true}),
                         [](const auto& info) { return info.param.name; });

// A pipe whose writing end is the console stream of the test: `room` bytes can go in
// before it is full; `reader` false closes the reading end.
class ConsolePipe {
public:
    explicit ConsolePipe(size_t room, bool reader = true)
    {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        read_end_ = fds[0];
        stream_ = fdopen(fds[1], "w");
        const int flags = fcntl(fds[1], F_GETFL);
        fcntl(fds[1], F_SETFL, flags | O_NONBLOCK);
        const size_t capacity = static_cast<size_t>(fcntl(fds[1], F_GETPIPE_SZ));
        const std::string fill(capacity - room, 'f');
        EXPECT_EQ(write(fds[1], fill.data(), fill.size()), ssize_t(fill.size()));
        fcntl(fds[1], F_SETFL, flags);
        if (!reader) {
            close(read_end_);
            read_end_ = -1;
        }
    }
    ~ConsolePipe()
    {
        std::fclose(stream_);
        if (read_end_ >= 0)
            close(read_end_);
    }
    FILE* stream() const { return stream_; }
    // Everything in the pipe after the filling.
    std::string taken(size_t room)
    {
        std::string all;
        char bytes[4096];
        fcntl(read_end_, F_SETFL, O_NONBLOCK);
        for (ssize_t got; (got = read(read_end_, bytes, sizeof bytes)) > 0;)
            all.append(bytes, size_t(got));
        const size_t capacity = static_cast<size_t>(fcntl(read_end_, F_GETPIPE_SZ));
        return all.substr(capacity - room);
    }

private:
    int read_end_ = -1;
    FILE* stream_ = nullptr;
};

// What a console stream takes: everything while there is room, nothing once it is full
// or has no reader, and the call returns at once either way.
TEST(FileWriteConsole, WritesWhatFitsAndDropsTheRest)
{
    {
        ConsolePipe pipe(8192);
        EXPECT_TRUE(file_write_console(pipe.stream(), "a line\n", 7));
        EXPECT_EQ(pipe.taken(8192), "a line\n");
    }
    {
        ConsolePipe pipe(0);
        EXPECT_FALSE(file_write_console(pipe.stream(), "a line\n", 7));
        EXPECT_EQ(pipe.taken(0), "");
    }
    {
        // The program ignores SIGPIPE, so a pipe without a reader fails the write.
        const auto previous = signal(SIGPIPE, SIG_IGN);
        ConsolePipe pipe(8192, false);
        EXPECT_FALSE(file_write_console(pipe.stream(), "a line\n", 7));
        signal(SIGPIPE, previous);
    }
}

}  // namespace
