// Runs the real wellnote program in a temporary working directory and reads its log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "support/temp_dir.h"

namespace {

int run_wellnote()
{
    const std::string command = std::string("'") + WELLNOTE_PATH + "' >stdout.txt 2>&1";
    return std::system(command.c_str());
}

// The banner and closing lines around whatever start-up and shutdown wrote between them.
TEST(Program, LogHasBannerAndClosingLinesNumberedFromZero)
{
    TempWorkDir dir;
    write_file("log.txt", "left by an earlier run\n");
    ASSERT_EQ(run_wellnote(), 0) << read_file("stdout.txt");
    const std::string log = read_file("log.txt");
    const std::regex banner(
        "0: \n1: \n2: Ombrel Engine 0\\.1\n3: (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] "
        "[0-9]{4}\n4: \n5: STARTING\\.\\.\\.\n6: \n7: \n[^]*");
    EXPECT_TRUE(std::regex_match(log, banner)) << log;
    const std::regex closing("[^]*\n([0-9]+): \n[0-9]+: \n[0-9]+: BYE !\n[0-9]+: \n[0-9]+: \n");
    EXPECT_TRUE(std::regex_match(log, closing)) << log;
    EXPECT_EQ(log.find("earlier run"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("mem_dynamic"));
    EXPECT_FALSE(std::filesystem::exists("mem_storage"));
}

}  // namespace
