// The files the `ombrel` commands write: an output that is one of the command's inputs,
// by any name, is refused with the input unchanged, and a write that fails leaves the
// file of that name as it was and no temporary file beside it; a pipe as the output is
// written into and stays a pipe.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "image/jpeg_fixtures.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

int run(const std::string& arguments, const std::string& prefix = "")
{
    const std::string command = prefix + std::string(OMBREL_TOOL_PATH) + " " + arguments + " 2> err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The folder's names but err.txt, sorted, as the file system may list them in any order.
std::string names()
{
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator("."))
        if (entry.path().filename() != "err.txt")
            found.insert(entry.path().filename().string());
    std::string listed;
    for (const std::string& name : found)
        listed += name + " ";
    return listed;
}

std::string picture()
{
    FixtureOptions o;
    o.width = 40;
    o.height = 24;
    return fixture_jpeg(o);
}

TEST(ToolOutput, AnOutputThatIsAnInputIsRefusedAndTheInputKept)
{
    const struct {
        const char* name;
        const char* arguments;
        const char* named;  // the output as the line names it
    } cases[] = {
        {"the same name", "decode in.jpg in.jpg", "in.jpg"},
        {"the reference decoder", "decode --reference in.jpg in.jpg", "in.jpg"},
        {"a link to the input", "decode in.jpg link.jpg", "link.jpg"},
        {"another name of the input", "decode in.jpg hard.jpg", "hard.jpg"},
        {"a picture of the shot's data folder", "shot --data data --page 1 data/cover.jpg", "data/cover.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkDir dir;
        const std::string file = picture();
        write_file("in.jpg", file);
        fs::create_symlink("in.jpg", "link.jpg");
        fs::create_hard_link("in.jpg", "hard.jpg");
        fs::copy(OMBREL_DATA_DIR, "data");
        const std::string cover = read_file("data/cover.jpg");
        const std::string before = names();
        EXPECT_EQ(run(c.arguments), 1);
        EXPECT_EQ(read_file("err.txt"), std::string("ombrel ") + std::string(c.arguments).substr(0, std::string(c.arguments).find(' ')) + ": " +
                                            c.named + ": the output would overwrite an input\n");
        EXPECT_EQ(read_file("in.jpg"), file);
        EXPECT_EQ(read_file("data/cover.jpg"), cover);
        EXPECT_EQ(names(), before);
    }
}

// A file size limit stops the write part way (its signal ignored, so the write fails).
// A FIFO stands for a device such as /dev/null, which a test must not risk replacing: the
// picture goes through it to its reader, and it is still a FIFO afterwards. The reader
// gives up after a while, so that a tool that renames a file over the FIFO fails the test
// instead of leaving the reader waiting.
TEST(ToolOutput, APipeIsWrittenIntoAndStaysAPipe)
{
    TempWorkDir dir;
    write_file("in.jpg", picture());
    ASSERT_EQ(mkfifo("out.ppm", 0600), 0);
    std::thread reader([] { std::system("timeout 10 cat out.ppm > received.ppm"); });
    const int status = run("decode in.jpg out.ppm");
    reader.join();
    EXPECT_EQ(status, 0) << read_file("err.txt");
    EXPECT_EQ(read_file("received.ppm").size(), 13u + 40u * 24u * 3u);  // "P6\n40 24\n255\n" and the pixels
    struct stat after;
    ASSERT_EQ(stat("out.ppm", &after), 0);
    EXPECT_TRUE(S_ISFIFO(after.st_mode)) << "the pipe was replaced by a file";
    EXPECT_EQ(names(), "in.jpg out.ppm received.ppm ");
}

TEST(ToolOutput, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    TempWorkDir dir;
    FixtureOptions o;
    o.width = 200;
    o.height = 160;
    write_file("in.jpg", fixture_jpeg(o));
    for (const char* flag : {"", "--reference "}) {
        SCOPED_TRACE(flag);
        write_file("out.ppm", "an earlier picture");
        const std::string before = names();
        EXPECT_EQ(run(std::string("decode ") + flag + "in.jpg out.ppm", "trap '' XFSZ; ulimit -f 40; "), 1);
        EXPECT_EQ(read_file("err.txt"), "ombrel decode: out.ppm: write failed\n");
        EXPECT_EQ(read_file("out.ppm"), "an earlier picture");
        EXPECT_EQ(names(), before);
    }
    ASSERT_EQ(run("decode in.jpg out.ppm"), 0) << read_file("err.txt");
    EXPECT_EQ(fs::file_size("out.ppm"), 15u + 200u * 160u * 3u);
}

// A command ended by a signal part way through its write leaves the old file and no
// temporary one: the signal comes at a different point of the work on each try.
TEST(ToolOutput, AnInterruptedWriteLeavesTheOldFileAndNoTemporary)
{
    TempWorkDir dir;
    write_file("in.jpg", jpeg_flat_grey(8192, 8192, size_t(8192) * 8192 / 64 / 4));
    for (const char* delay : {"0.02", "0.05", "0.1", "0.2"}) {
        SCOPED_TRACE(delay);
        write_file("out.pgm", "an earlier picture");
        const int status = run(std::string("decode --reference in.jpg out.pgm"), std::string("timeout -s TERM ") + delay + " ");
        EXPECT_EQ(names(), "in.jpg out.pgm ");
        if (status == 124)
            EXPECT_EQ(read_file("out.pgm"), "an earlier picture");
        else
            EXPECT_EQ(fs::file_size("out.pgm"), std::string("P5\n8192 8192\n255\n").size() + 8192u * 8192u);
    }
}

}  // namespace
