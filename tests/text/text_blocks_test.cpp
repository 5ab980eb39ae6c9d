// The pages' text: a small page source gives its blocks in reading order with their kinds,
// levels, texts and the menu's targets, each block's rows hold every pixel its ink and halo
// changed and no two blocks share a row; and the JSON strings escape what JSON and
// JavaScript cannot hold as it is.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config.h"
#include "page.h"
#include "text_out.h"

namespace {

// Every kind of block once, apart from the others (each block starts a line after the last
// one's gap), on a page without the darker column, so that only the blocks' ink and halo
// leave the neutral grey. The menu's rows are the presentation's, near the top: the rest
// follows them.
constexpr char FIXTURE[] = R"(@nopanel
@menu
@at 220
# A heading   with  spaces
The paragraph runs over more than one line of the page's column, so that its rows
cover all of its lines: its words are set with single spaces, as the picture draws them.
- A bullet item
## A subheading
@code
int main()
  return "quoted" \ 0;
@end
@figure 200 40
box 10 5 100 30 "box"
arrow 120 20 190 20
@end
@caption Figure 1. A caption under the figure.
@center small "a centred line"
)";

struct ExpectedBlock {
    BlockKind kind;
    int level;
    const char* text;
    int target;
};

constexpr ExpectedBlock FIXTURE_BLOCKS[] = {
    {BlockKind::menu, 0, "FIRST", 4},
    {BlockKind::menu, 0, "SECOND", 2},
    {BlockKind::heading, 1, "A heading with spaces", 0},
    {BlockKind::paragraph, 0,
     "The paragraph runs over more than one line of the page's column, so that its rows cover all of its "
     "lines: its words are set with single spaces, as the picture draws them.",
     0},
    {BlockKind::item, 0, "A bullet item", 0},
    {BlockKind::heading, 2, "A subheading", 0},
    {BlockKind::code, 0, "int main()\n  return \"quoted\" \\ 0;", 0},
    {BlockKind::figure, 0, "", 0},
    {BlockKind::caption, 0, "Figure 1. A caption under the figure.", 0},
    {BlockKind::line, 0, "a centred line", 0},
};

PagePicture text_fixture_page()
{
    TempWorkDir dir;
    write_file(dir.path() / "page.txt", FIXTURE);
    const PageLayout layout = page_layout(config_read(CONTENT_SOURCE_DIR "/layout.txt"));
    const std::vector<PageLabel> menu{{"FIRST", 4, "issue.txt", 3}, {"SECOND", 2, "issue.txt", 4}};
    return page_build(layout, (dir.path() / "page.txt").string(), dir.path().string(), &menu);
}

bool text_row_drawn(const PagePicture& page, int row)
{
    for (int x = 0; x < page.width; ++x)
        if (page.grey[size_t(row) * page.width + x] != 128)
            return true;
    return false;
}

TEST(TextBlocks, FixtureGivesItsBlocksInReadingOrder)
{
    const PagePicture page = text_fixture_page();
    ASSERT_EQ(page.blocks.size(), std::size(FIXTURE_BLOCKS));
    for (size_t i = 0; i < page.blocks.size(); ++i) {
        const PageBlock& block = page.blocks[i];
        const ExpectedBlock& expected = FIXTURE_BLOCKS[i];
        EXPECT_EQ(block.kind, expected.kind) << "block " << i;
        EXPECT_EQ(block.level, expected.level) << "block " << i;
        EXPECT_EQ(block.text, expected.text) << "block " << i;
        EXPECT_EQ(block.target, expected.target) << "block " << i;
    }
}

// A row with changed pixels lies in one block exactly; a block's first and last rows are
// changed ones, give or take the halo's faintest row, whose change rounds away.
TEST(TextBlocks, RowsHoldTheInkAndDoNotOverlap)
{
    const PagePicture page = text_fixture_page();
    std::vector<int> owners(size_t(page.height), 0);
    for (const PageBlock& block : page.blocks) {
        ASSERT_LE(0, block.top);
        ASSERT_LT(block.top, block.bottom) << block.text;
        ASSERT_LE(block.bottom, page.height);
        for (int row = block.top; row < block.bottom; ++row)
            owners[size_t(row)]++;
        EXPECT_TRUE(text_row_drawn(page, block.top) || text_row_drawn(page, block.top + 1)) << block.text;
        EXPECT_TRUE(text_row_drawn(page, block.bottom - 1) || text_row_drawn(page, block.bottom - 2)) << block.text;
    }
    for (int row = 0; row < page.height; ++row) {
        EXPECT_LE(owners[size_t(row)], 1) << "row " << row << " is in two blocks";
        if (text_row_drawn(page, row)) {
            EXPECT_EQ(owners[size_t(row)], 1) << "row " << row << " is drawn outside every block";
        }
    }
}

TEST(TextJson, StringsEscapeWhatJsonCannotHold)
{
    const struct {
        std::string text;
        const char* json;
    } cases[] = {
        {"plain words", R"("plain words")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("nul\0one\x01unit\x1f", 13), R"("nul\u0000one\u0001unit\u001f")"},
        {"del\x7f", R"("del\u007f")"},
        {"c1 \xc2\x80 \xc2\x85 \xc2\x9f", R"("c1 \u0080 \u0085 \u009f")"},
        {"lines \xe2\x80\xa8 \xe2\x80\xa9", R"("lines \u2028 \u2029")"},
        {"\xc2\xa0 \xc2\xb7 \xe2\x80\xa7 \xe2\x80\x94", "\"\xc2\xa0 \xc2\xb7 \xe2\x80\xa7 \xe2\x80\x94\""},
        {"640 × 300 · Ж · 🌊", "\"640 × 300 · Ж · 🌊\""},
        {"", R"("")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_json_string(c.text), c.json) << c.json;
}

TEST(TextJson, PageNamesAreTheSourcesWithoutTxt)
{
    EXPECT_EQ(text_page_name("intro.txt"), "intro");
    EXPECT_EQ(text_page_name("notes.text"), "notes.text");
    EXPECT_EQ(text_page_name("a.txt.txt"), "a.txt");
}

}  // namespace
