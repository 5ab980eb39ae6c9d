#include "core/log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace {

// The counter is process-wide and never reset, so tests read the number the log has
// reached from the line it just wrote.
int last_line_number(const std::string& log)
{
    const size_t start = log.rfind('\n', log.size() - 2);
    return std::stoi(log.substr(start == std::string::npos ? 0 : start + 1));
}

std::string numbered(int number, const std::string& text)
{
    return std::to_string(number) + ": " + text + "\n";
}

TEST(Log, LinesAreNumberedInOrderWithTheirFormats)
{
    TempWorkDir dir;
    log_clear();
    log_write("first");
    const int n = last_line_number(read_file("log.txt"));
    log_write("");
    log_write_int("MAIN: screenX = ", 640);
    log_write_int("value ", -20);
    log_write_int("", INT32_MIN);
    EXPECT_EQ(read_file("log.txt"), numbered(n, "first") + numbered(n + 1, "") +
                                        numbered(n + 2, "MAIN: screenX = 640") + numbered(n + 3, "value -20") +
                                        numbered(n + 4, "-2147483648"));
    EXPECT_EQ(log_lines(), n + 5) << "the next line's number";
}

TEST(Log, NullTextWritesNothingAndKeepsTheNumber)
{
    TempWorkDir dir;
    log_clear();
    log_write("a");
    const std::string before = read_file("log.txt");
    const int n = last_line_number(before);
    log_write(nullptr);
    log_write_int(nullptr, 5);
    EXPECT_EQ(read_file("log.txt"), before);
    EXPECT_EQ(log_lines(), n + 1);
    log_write("b");
    EXPECT_EQ(read_file("log.txt"), before + numbered(n + 1, "b"));
}

TEST(Log, EchoesEachLineWithoutItsNumber)
{
    TempWorkDir dir;
    testing::internal::CaptureStdout();
    log_write("hello");
    log_write_int("v=", -7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello\nv=-7\n");
}

TEST(Log, AppendsToAnEarlierRunUntilCleared)
{
    TempWorkDir dir;
    write_file("log.txt", "0: old\n");
    log_write("new");
    const std::string log = read_file("log.txt");
    EXPECT_EQ(log.substr(0, 7), "0: old\n");
    EXPECT_EQ(log.substr(log.size() - 4), "new\n");
    log_clear();
    EXPECT_FALSE(std::filesystem::exists("log.txt"));
    log_clear();  // a missing file is no error
}

// "log.txt" as a non-empty directory cannot be opened for appending even by root.
TEST(Log, UnwritableFileLosesOnlyTheFileLine)
{
    TempWorkDir dir;
    std::filesystem::create_directory("log.txt");
    write_file("log.txt/keep", "x");
    testing::internal::CaptureStdout();
    const int32_t lines = log_lines();
    log_write("still echoed");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "still echoed\n");
    EXPECT_EQ(log_lines(), lines + 1) << "the line counts though the file lost it";
    std::filesystem::remove_all("log.txt");
    log_write("first");
    const int n = last_line_number(read_file("log.txt"));
    log_write("second");
    EXPECT_EQ(read_file("log.txt"), numbered(n, "first") + numbered(n + 1, "second"));
}

// Neither clearing nor writing goes through a link in the log's place, and clearing
// deletes only a regular file: an empty directory of that name stays.
TEST(Log, LinkOrDirectoryInPlaceOfTheLogIsLeftAlone)
{
    TempWorkDir dir;
    write_file("elsewhere", "not the log\n");
    std::filesystem::create_symlink("elsewhere", "log.txt");
    log_clear();
    EXPECT_TRUE(std::filesystem::is_symlink("log.txt"));
    testing::internal::CaptureStdout();
    log_write("echoed only");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "echoed only\n");
    EXPECT_EQ(read_file("elsewhere"), "not the log\n");
    std::filesystem::remove("log.txt");
    std::filesystem::create_directory("log.txt");
    log_clear();
    EXPECT_TRUE(std::filesystem::is_directory("log.txt"));
}

// Standard output as a full pipe that nobody reads: the line goes to the file and the
// call returns, the echo dropped; once the pipe has room again the echo comes back.
TEST(Log, FullStandardOutputDropsOnlyTheEcho)
{
    TempWorkDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    const std::string block(4096, 'x');
    size_t filled = 0;
    for (ssize_t n; (n = write(fds[1], block.data(), block.size())) > 0;)
        filled += size_t(n);
    fcntl(fds[1], F_SETFL, 0);
    std::fflush(stdout);
    const int saved = dup(1);
    dup2(fds[1], 1);
    log_clear();
    log_write("kept in the file");
    std::string drained(filled, '\0');
    ASSERT_EQ(read(fds[0], drained.data(), filled), ssize_t(filled));
    log_write("echoed again");
    dup2(saved, 1);
    close(saved);
    close(fds[1]);
    std::string echoed(64, '\0');
    echoed.resize(size_t(std::max<ssize_t>(0, read(fds[0], echoed.data(), echoed.size()))));
    close(fds[0]);
    EXPECT_EQ(echoed, "echoed again\n");
    const std::string log = read_file("log.txt");
    EXPECT_NE(log.find(": kept in the file\n"), std::string::npos) << log;
    EXPECT_NE(log.find(": echoed again\n"), std::string::npos) << log;
}

// A disk that fills up during the run, as a file size limit makes it for this process:
// every line that does not fit is lost whole, and the file holds only whole lines. The
// limit falls inside the third line of each size.
TEST(Log, FullDiskLosesWholeLinesOnly)
{
    TempWorkDir dir;
    const std::string lines[] = {"a", std::string(40, 'b'), std::string(700, 'c')};
    for (const std::string& text : lines) {
        log_clear();
        for (int i = 0; i < 2; ++i)
            log_write(text.c_str());
        const std::string before = read_file("log.txt");
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto old_handler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = before.size() + text.size() / 2 + 1;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        testing::internal::CaptureStdout();
        for (int i = 0; i < 3; ++i)
            log_write(text.c_str());
        testing::internal::GetCapturedStdout();
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, old_handler);
        EXPECT_EQ(read_file("log.txt"), before) << text.size();
        log_write("after");
        const std::string log = read_file("log.txt");
        EXPECT_EQ(log.substr(log.size() - 6), "after\n");
        EXPECT_EQ(log.substr(0, before.size()), before);
    }
}

}  // namespace
