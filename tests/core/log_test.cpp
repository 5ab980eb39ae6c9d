#include "core/log.h"

#include <gtest/gtest.h>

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
    log_write("still echoed");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "still echoed\n");
    std::filesystem::remove_all("log.txt");
    log_write("first");
    const int n = last_line_number(read_file("log.txt"));
    log_write("second");
    EXPECT_EQ(read_file("log.txt"), numbered(n, "first") + numbered(n + 1, "second"));
}

}  // namespace
