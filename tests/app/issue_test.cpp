// The compiled manifest: a record written by issue_format reads back the same, a record
// out of its bounds is never written, a damaged file of any kind gives a reason naming its
// line and the fixed table, and a data folder without the file gives the fixed table.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "app/issue.h"
#include "support/temp_dir.h"

namespace {

// Every field of the record, one line each, for comparisons that show what differs.
std::string issue_text(const Issue& issue)
{
    std::ostringstream text;
    text << "title " << std::string(issue.title, strnlen(issue.title, ISSUE_TITLE_SIZE)) << "\n";
    for (int32_t i = 0; i < issue.page_count && i < ISSUE_MAX_PAGES; ++i) {
        const IssuePage& page = issue.pages[i];
        text << "page " << page.background << " " << page.page << " " << page.water_mode << " " << page.menu_active
             << "\n";
    }
    text << "cover " << issue.cover << "\nrows";
    for (int32_t row = 0; row < issue.menu_count && row < ISSUE_MAX_MENU_ROWS; ++row)
        text << " " << issue.menu_pages[row];
    for (int32_t i = 0; i < issue.track_count && i < ISSUE_MAX_TRACKS; ++i)
        text << "\ntrack " << issue.tracks[i];
    text << "\n";
    return text.str();
}

std::string issue_formatted(const Issue& issue)
{
    char text[ISSUE_FILE_MAX];
    const int32_t length = issue_format(issue, text, sizeof text);
    return length < 0 ? "" : std::string(text, size_t(length));
}

Issue issue_of_fixed()
{
    Issue issue;
    issue_fixed(&issue);
    return issue;
}

// The largest issue: ten pages, nine rows, eight tracks, the longest names and title.
Issue issue_largest()
{
    Issue issue{};
    std::memset(issue.title, '\xE9', ISSUE_TITLE_SIZE - 1);
    issue.page_count = ISSUE_MAX_PAGES;
    for (int32_t i = 0; i < ISSUE_MAX_PAGES; ++i) {
        std::string background = "background-" + std::to_string(i);
        background.resize(ISSUE_NAME_SIZE - 1, '_');
        std::memcpy(issue.pages[i].background, background.c_str(), background.size() + 1);
        std::snprintf(issue.pages[i].page, ISSUE_NAME_SIZE, "p%d.JPG", i);
        issue.pages[i].water_mode = i % 2;
        issue.pages[i].menu_active = i == 4;
    }
    issue.cover = 4;
    issue.menu_count = ISSUE_MAX_MENU_ROWS;
    for (int32_t row = 0, page = ISSUE_MAX_PAGES - 1; row < ISSUE_MAX_MENU_ROWS; ++row, --page)
        issue.menu_pages[row] = page == 4 ? --page : page;
    issue.track_count = ISSUE_MAX_TRACKS;
    for (int32_t i = 0; i < ISSUE_MAX_TRACKS; ++i)
        std::snprintf(issue.tracks[i], ISSUE_NAME_SIZE, "track%d.ogg", i);
    return issue;
}

TEST(IssueFormat, ARecordReadsBackAsItWasWritten)
{
    for (const Issue& issue : {issue_of_fixed(), issue_largest()}) {
        const std::string text = issue_formatted(issue);
        ASSERT_FALSE(text.empty()) << issue_text(issue);
        Issue read;
        char reason[256] = "";
        ASSERT_EQ(issue_parse(text.data(), int32_t(text.size()), "issue.dat", &read, reason, sizeof reason),
                  ISSUE_READ)
            << reason << "\n" << text;
        EXPECT_EQ(issue_text(read), issue_text(issue));
    }
}

struct BrokenRecord {
    const char* name;
    std::function<void(Issue&)> break_it;
};

TEST(IssueFormat, ARecordOutOfItsBoundsIsNotWritten)
{
    const BrokenRecord cases[] = {
        {"no page beside the cover", [](Issue& i) { i.page_count = 1, i.cover = 0, i.menu_count = 0; }},
        {"eleven pages", [](Issue& i) { i.page_count = ISSUE_MAX_PAGES + 1; }},
        {"a row fewer than pages", [](Issue& i) { i.menu_count--; }},
        {"no track", [](Issue& i) { i.track_count = 0; }},
        {"nine tracks", [](Issue& i) { i.track_count = ISSUE_MAX_TRACKS + 1; }},
        {"water 2", [](Issue& i) { i.pages[0].water_mode = 2; }},
        {"a folder in a name", [](Issue& i) { std::strcpy(i.pages[1].page, "../cover.jpg"); }},
        {"a blank in a name", [](Issue& i) { std::strcpy(i.tracks[0], "my track.ogg"); }},
        {"a name with no end", [](Issue& i) { std::memset(i.pages[2].background, 'a', ISSUE_NAME_SIZE); }},
        {"an empty name", [](Issue& i) { i.tracks[1][0] = '\0'; }},
        {"an empty title", [](Issue& i) { i.title[0] = '\0'; }},
        {"a title with a line end", [](Issue& i) { i.title[3] = '\n'; }},
        {"a cover out of range", [](Issue& i) { i.cover = i.page_count; }},
        {"a row opening the cover", [](Issue& i) { i.menu_pages[0] = i.cover; }},
        {"two rows opening one page", [](Issue& i) { i.menu_pages[1] = i.menu_pages[0]; }},
        {"a row out of range", [](Issue& i) { i.menu_pages[2] = -1; }},
    };
    for (const BrokenRecord& c : cases) {
        Issue issue = issue_of_fixed();
        c.break_it(issue);
        EXPECT_EQ(issue_formatted(issue), "") << c.name;
    }
    char small[64];
    EXPECT_EQ(issue_format(issue_of_fixed(), small, sizeof small), -1) << "a buffer too short";
}

// The fixed table's compiled manifest with one piece of it replaced.
std::string issue_broken(const std::string& original, const std::string& replacement)
{
    std::string text = issue_formatted(issue_of_fixed());
    const size_t at = text.find(original);
    EXPECT_NE(at, std::string::npos) << original;
    return at == std::string::npos ? text : text.replace(at, original.size(), replacement);
}

std::string issue_repeat(const std::string& line, int count)
{
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += line;
    return lines;
}

struct DamagedFile {
    const char* name;
    std::string text;
    const char* reason;  // the whole line the reader gives
};

TEST(IssueParse, ADamagedFileGivesItsLineAndTheFixedTable)
{
    const std::string fixed = issue_formatted(issue_of_fixed());
    const DamagedFile cases[] = {
        {"empty", "", "issue.dat:1: the file ends before its 'end' line"},
        {"another file", "\x89PNG\r\n", "issue.dat:1: not a compiled issue manifest"},
        {"a later version", issue_broken("issue 1", "issue 2"),
         "issue.dat:1: version '2'; this engine reads version 1"},
        {"cut short", fixed.substr(0, fixed.size() - 2), "issue.dat:17: the line has no end: the file is cut short"},
        {"no end line", fixed.substr(0, fixed.size() - 4), "issue.dat:17: the file ends before its 'end' line"},
        {"a line after the end", fixed + "track x.ogg\n", "issue.dat:18: a line after the end"},
        {"no title", issue_broken("title Wellnote #1 (2006)\n", ""), "issue.dat:2: the title comes first"},
        {"an empty title", issue_broken("title Wellnote #1 (2006)", "title"), "issue.dat:2: the title is empty"},
        {"a title too long", issue_broken("(2006)", std::string(60, 'x')),
         "issue.dat:2: the title is longer than 63 bytes"},
        {"a control byte", issue_broken("(2006)", "\x1b[2J"), "issue.dat:2: the title holds a control byte"},
        {"a zero byte", issue_broken("00.jpg", std::string("00\0jpg", 6)), "issue.dat:3: a zero byte"},
        {"a carriage return", issue_broken("00.jpg 1", "00.jpg 1\r"), "issue.dat:3: the water is 0 or 1"},
        {"two blanks", issue_broken("page back2.jpg", "page  back2.jpg"),
         "issue.dat:4: fields are parted by one space"},
        {"a field short", issue_broken("back3.jpg 02.jpg 0", "back3.jpg 02.jpg"),
         "issue.dat:5: a page line is: page BACKGROUND PICTURE WATER"},
        {"a path", issue_broken("intro.jpg", "/etc/passwd"),
         "issue.dat:6: a picture's name is 1 to 31 letters, digits, '.', '_' or '-'"},
        {"a name too long", issue_broken("about.jpg", std::string(32, 'a')),
         "issue.dat:7: a picture's name is 1 to 31 letters, digits, '.', '_' or '-'"},
        {"eleven pages", issue_broken("page back1.jpg 00.jpg 1\n", issue_repeat("page back1.jpg 00.jpg 1\n", 6)),
         "issue.dat:13: more than 10 pages"},
        {"a cover out of range", issue_broken("cover 5", "cover 6"), "issue.dat:9: the cover is one of the 6 pages"},
        {"a cover of three digits", issue_broken("cover 5", "cover 005"),
         "issue.dat:9: the cover is one of the 6 pages"},
        {"a row opening the cover", issue_broken("row 3", "row 5"), "issue.dat:10: a menu row opens the cover"},
        {"two rows of one page", issue_broken("row 1", "row 0"), "issue.dat:12: page 0 has two menu rows"},
        {"a row missing", issue_broken("row 4\n", ""), "issue.dat:14: 4 menu rows for 5 pages beside the cover"},
        {"a row after a track", issue_broken("track music1.ogg\n", "track music1.ogg\nrow 3\n"),
         "issue.dat:16: 'row' out of place: the entries are title, page, cover, row, track, end"},
        {"no track", issue_broken("track music1.ogg\ntrack music2.ogg\n", ""), "issue.dat:15: no track before the end"},
        {"nine tracks", issue_broken("track music2.ogg\n", issue_repeat("track music2.ogg\n", 8)),
         "issue.dat:23: more than 8 tracks"},
        {"an unknown entry", issue_broken("cover 5", "kover 5"), "issue.dat:9: an unknown entry"},
        {"too long", fixed + std::string(ISSUE_FILE_MAX, '#'), "issue.dat: longer than 4096 bytes"},
    };
    for (const DamagedFile& c : cases) {
        Issue read;
        std::memset(&read, 0x55, sizeof read);
        char reason[256] = "";
        EXPECT_EQ(issue_parse(c.text.data(), int32_t(c.text.size()), "issue.dat", &read, reason, sizeof reason),
                  ISSUE_DAMAGED)
            << c.name;
        EXPECT_STREQ(reason, c.reason) << c.name;
        EXPECT_EQ(issue_text(read), issue_text(issue_of_fixed())) << c.name;
    }
}

// Every byte of a good file replaced by each of a few bytes, and every length it can be cut
// to: each gives either a record within its bounds or a one-line reason.
TEST(IssueParse, AnyDamageGivesARecordInItsBoundsOrOneLineOfReason)
{
    const std::string good = issue_formatted(issue_largest());
    ASSERT_FALSE(good.empty());
    auto check = [](const std::string& text, const std::string& what) {
        Issue read;
        char reason[160];
        std::memset(reason, 'z', sizeof reason);
        reason[0] = '\0';
        const IssueStatus status =
            issue_parse(text.data(), int32_t(text.size()), "issue.dat", &read, reason, sizeof reason);
        ASSERT_NE(status, ISSUE_MISSING) << what;
        if (status == ISSUE_DAMAGED) {
            ASSERT_NE(std::memchr(reason, '\0', sizeof reason), nullptr) << what;
            EXPECT_GT(std::strlen(reason), std::strlen("issue.dat: ")) << what;
            EXPECT_EQ(std::strchr(reason, '\n'), nullptr) << what;
            return;
        }
        ASSERT_GE(read.page_count, 2) << what;
        ASSERT_LE(read.page_count, ISSUE_MAX_PAGES) << what;
        ASSERT_EQ(read.menu_count, read.page_count - 1) << what;
        ASSERT_GE(read.cover, 0) << what;
        ASSERT_LT(read.cover, read.page_count) << what;
        ASSERT_GE(read.track_count, 1) << what;
        ASSERT_LE(read.track_count, ISSUE_MAX_TRACKS) << what;
        for (int32_t row = 0; row < read.menu_count; ++row) {
            ASSERT_GE(read.menu_pages[row], 0) << what;
            ASSERT_LT(read.menu_pages[row], read.page_count) << what;
        }
        for (int32_t i = 0; i < read.page_count; ++i)
            ASSERT_TRUE(issue_name_valid(read.pages[i].page) && issue_name_valid(read.pages[i].background)) << what;
        for (int32_t i = 0; i < read.track_count; ++i)
            ASSERT_TRUE(issue_name_valid(read.tracks[i])) << what;
    };
    for (size_t at = 0; at < good.size(); ++at) {
        for (const char byte : {'\0', '\n', ' ', '9', '/', '\xFF'}) {
            std::string text = good;
            text[at] = byte;
            check(text, "byte " + std::to_string(at) + " as " + std::to_string(uint8_t(byte)));
        }
        check(good.substr(0, at), "cut to " + std::to_string(at));
    }
}

TEST(IssueName, OnlyPlainNamesInsideTheDataFolder)
{
    const std::string longest(ISSUE_NAME_SIZE - 1, 'n');
    const std::string too_long(ISSUE_NAME_SIZE, 'n');
    for (const char* name : {"a", "cover.jpg", "00.jpg", "back-1_b.JPG", "x.", longest.c_str()})
        EXPECT_TRUE(issue_name_valid(name)) << name;
    for (const char* name :
         {"", ".", "..", ".hidden", "a/b.jpg", "..\\c.jpg", "C:x", "a b", "\xC3\xA9.jpg", too_long.c_str()})
        EXPECT_FALSE(issue_name_valid(name)) << name;
}

class IssueLoad : public testing::Test {
protected:
    TempWorkDir dir;
    Issue read{};
    char reason[256] = "";
    IssueStatus load() { return issue_load("data", &read, reason, sizeof reason); }
};

TEST_F(IssueLoad, ADataFolderWithoutTheFileGivesTheFixedTable)
{
    EXPECT_EQ(load(), ISSUE_MISSING) << "no data folder";
    std::filesystem::create_directory("data");
    EXPECT_EQ(load(), ISSUE_MISSING) << "no compiled manifest";
    EXPECT_EQ(issue_text(read), issue_text(issue_of_fixed()));
}

TEST_F(IssueLoad, ReadsTheDataFoldersFile)
{
    std::filesystem::create_directory("data");
    write_file("data/issue.dat", issue_formatted(issue_largest()));
    EXPECT_EQ(load(), ISSUE_READ) << reason;
    EXPECT_EQ(issue_text(read), issue_text(issue_largest()));
}

TEST_F(IssueLoad, AFileItCannotReadGivesTheFixedTableAndWhy)
{
    const struct {
        const char* name;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"a folder", [] { std::filesystem::create_directories("data/issue.dat"); },
         "data/issue.dat: a folder, not a file"},
        {"a FIFO", [] { mkfifo("data/issue.dat", 0644); }, "data/issue.dat: not a regular file"},
        {"too long", [] { write_file("data/issue.dat", std::string(ISSUE_FILE_MAX + 100, '\n')); },
         "data/issue.dat: longer than 4096 bytes"},
        {"damaged", [] { write_file("data/issue.dat", "ombrel issue 1\ntitle x\npage a.jpg\n"); },
         "data/issue.dat:3: a page line is: page BACKGROUND PICTURE WATER"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all("data");
        std::filesystem::create_directory("data");
        c.make();
        EXPECT_EQ(load(), ISSUE_DAMAGED) << c.name;
        EXPECT_STREQ(reason, c.reason) << c.name;
        EXPECT_EQ(issue_text(read), issue_text(issue_of_fixed())) << c.name;
    }
}

}  // namespace
