// The front program `ombrel` and the authoring program it hands the builder commands to:
// a copy of the front beside a stand-in authoring program shows which commands go over
// and that they go over whole (the arguments as given, the same process, its output, exit
// status and signal); without the authoring program a handed-over command ends with one
// line naming it, while the front's own commands still run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Says which process it is and what it was given, then ends as its command asks.
constexpr const char* STAND_IN = R"(#!/bin/sh
echo "pid $$"
for argument; do echo "[$argument]"; done
echo "the authoring program's error line" >&2
case $1 in
  build) exit 7 ;;
  preview) kill -TERM $$ ;;
esac
)";

struct Ran {
    pid_t pid;
    int status;  // as waitpid gives it
    std::string out;
    std::string err;
};

// ./ombrel run with `arguments`, its standard output and error in files.
Ran run_front(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv{const_cast<char*>("ombrel")};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        execv("./ombrel", argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {pid, status, read_file("out.txt"), read_file("err.txt")};
}

class ToolFront : public testing::Test {
protected:
    TempWorkDir dir;
    void SetUp() override { fs::copy_file(OMBREL_TOOL_PATH, "ombrel"); }
    void stand_in()
    {
        write_file("ombrel-author", STAND_IN);
        fs::permissions("ombrel-author", fs::perms::owner_all);
    }
};

// Every command that needs the builders is the authoring program's, run in the front's
// process with the arguments as given; its output, exit status or signal are the command's.
TEST_F(ToolFront, HandsTheBuilderCommandsOverWhole)
{
    stand_in();
    const struct {
        std::vector<std::string> arguments;
        int exit_status;  // -1: ended by SIGTERM
    } cases[] = {
        {{"build", "two words", "--depfile", ""}, 7},
        {{"new", "folder"}, 0},
        {{"publish", "src", "out"}, 0},
        {{"icon", "out.ico"}, 0},
        {{"preview", "src"}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const Ran ran = run_front(c.arguments);
        std::string expected = "pid " + std::to_string(ran.pid) + "\n";
        for (const std::string& argument : c.arguments)
            expected += "[" + argument + "]\n";
        EXPECT_EQ(ran.out, expected);
        EXPECT_EQ(ran.err, "the authoring program's error line\n");
        if (c.exit_status < 0) {
            ASSERT_TRUE(WIFSIGNALED(ran.status));
            EXPECT_EQ(WTERMSIG(ran.status), SIGTERM);
        } else {
            ASSERT_TRUE(WIFEXITED(ran.status));
            EXPECT_EQ(WEXITSTATUS(ran.status), c.exit_status);
        }
    }
}

// The front's own commands never start the authoring program: each gives its own usage
// error, with the stand-in beside it and without it alike.
TEST_F(ToolFront, RunsItsOwnCommandsItself)
{
    for (const bool beside : {true, false}) {
        if (beside)
            stand_in();
        else
            fs::remove("ombrel-author");
        for (const char* command : {"decode", "shot", "pack"}) {
            SCOPED_TRACE(std::string(command) + (beside ? " beside the stand-in" : " alone"));
            const Ran ran = run_front({command});
            ASSERT_TRUE(WIFEXITED(ran.status));
            EXPECT_EQ(WEXITSTATUS(ran.status), 2);
            EXPECT_EQ(ran.out, "");
            EXPECT_NE(ran.err.find(std::string("usage: ombrel ") + command), std::string::npos) << ran.err;
        }
    }
}

// No authoring program beside the front nor where the package puts it: exit 1 after one
// line that names the program and the places looked in, and nothing made.
TEST_F(ToolFront, MissingAuthoringProgramIsOneLineNamingIt)
{
    const Ran ran = run_front({"new", "folder"});
    ASSERT_TRUE(WIFEXITED(ran.status));
    EXPECT_EQ(WEXITSTATUS(ran.status), 1);
    EXPECT_EQ(ran.out, "");
    const std::string beside = (fs::current_path() / "ombrel-author").string();
    EXPECT_EQ(ran.err.rfind("ombrel new: the authoring program ombrel-author is missing: not at " + beside + " nor ", 0),
              0u)
        << ran.err;
    EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << ran.err;
    EXPECT_FALSE(fs::exists("folder"));
}

}  // namespace
