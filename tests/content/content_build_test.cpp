// The issue's build (`ombrel build`): the same sources give the same bytes on every run, the
// build's data folder is such a run and holds just the files its compiled manifest names
// and the pages' text, Wellnote #1's manifest is today's fixed table, and faulty sources
// stop the build with the file and line.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/issue.h"
#include "content/builder/text_out.h"
#include "image/image.h"

namespace fs = std::filesystem;

namespace {

// `ombrel build SOURCES OUT`, its standard error in OUT.err beside OUT.
int content_run(const fs::path& sources, const fs::path& out)
{
    std::string command = std::string(OMBREL_TOOL_PATH) + " build '" + sources.string() + "' '" + out.string() +
                          "' 2> '" + (out.parent_path() / (out.filename().string() + ".err")).string() + "'";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::map<std::string, std::string> content_files(const fs::path& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] = read_file(entry.path());
    return files;
}

// The issue of a data folder, as the engine reads it.
Issue content_issue(const fs::path& data)
{
    Issue issue;
    char reason[256] = "";
    EXPECT_EQ(issue_load(data.c_str(), &issue, reason, sizeof reason), ISSUE_READ) << reason;
    return issue;
}

// The files a data folder holds: the engine's own pictures, the pictures and tracks its
// compiled manifest names, the manifest and the pages' text.
std::set<std::string> content_named_files(const Issue& issue)
{
    std::set<std::string> names{ISSUE_FILE, ISSUE_LOADING_PICTURE, ISSUE_FONT_PICTURE, TEXT_FILE};
    names.insert(std::begin(ISSUE_WATER_PICTURES), std::end(ISSUE_WATER_PICTURES));
    for (int32_t i = 0; i < issue.page_count; ++i) {
        names.insert(issue.pages[i].background);
        names.insert(issue.pages[i].page);
    }
    for (int32_t i = 0; i < issue.track_count; ++i)
        names.insert(issue.tracks[i]);
    return names;
}

TEST(ContentBuild, TwoBuildsGiveTheSameBytesAsTheBuildsData)
{
    TempWorkDir dir;
    ASSERT_EQ(content_run(CONTENT_SOURCE_DIR, dir.path() / "first"), 0) << read_file(dir.path() / "first.err");
    ASSERT_EQ(content_run(CONTENT_SOURCE_DIR, dir.path() / "second"), 0) << read_file(dir.path() / "second.err");
    std::map<std::string, std::string> first = content_files(dir.path() / "first");
    std::map<std::string, std::string> second = content_files(dir.path() / "second");
    std::map<std::string, std::string> built = content_files(CONTENT_DATA_DIR);

    const std::set<std::string> named = content_named_files(content_issue(dir.path() / "first"));
    for (const auto* files : {&first, &built}) {
        std::set<std::string> held;
        for (const auto& [name, bytes] : *files)
            held.insert(name);
        EXPECT_EQ(held, named) << "the data folder holds the files its manifest names, and no others";
    }
    for (const std::string& name : named) {
        ASSERT_TRUE(first.count(name)) << name;
        EXPECT_TRUE(first[name] == second[name]) << name << " differs between two builds";
        EXPECT_TRUE(first[name] == built[name]) << name << " differs from " << CONTENT_DATA_DIR;
    }
}

// Wellnote #1 built from its manifest runs as the fixed table runs it: the engine takes the
// same record either way.
TEST(ContentBuild, WellnotesManifestIsTheFixedTable)
{
    Issue fixed;
    issue_fixed(&fixed);
    char built[ISSUE_FILE_MAX], expected[ISSUE_FILE_MAX];
    const int32_t built_length = issue_format(content_issue(CONTENT_DATA_DIR), built, sizeof built);
    const int32_t expected_length = issue_format(fixed, expected, sizeof expected);
    ASSERT_GT(built_length, 0);
    EXPECT_EQ(std::string(built, size_t(built_length)), std::string(expected, size_t(expected_length)));
}

struct BrokenSource {
    const char* name;
    const char* file;      // source file, relative to the content folder
    const char* original;  // text replaced in it; null: the file is removed
    const char* broken;
    const char* message;   // expected in the error line
};

void PrintTo(const BrokenSource& c, std::ostream* out)
{
    *out << c.file << ": " << c.message;
}

std::string broken_source_name(const testing::TestParamInfo<BrokenSource>& info)
{
    return info.param.name;
}

class ContentBrokenSource : public testing::TestWithParam<BrokenSource> {};

TEST_P(ContentBrokenSource, StopsWithTheFileAndTheReason)
{
    const BrokenSource& c = GetParam();
    TempWorkDir dir;
    fs::copy(CONTENT_SOURCE_DIR, dir.path() / "src", fs::copy_options::recursive);
    fs::path file = dir.path() / "src" / c.file;
    if (c.original) {
        std::string text = read_file(file);
        size_t at = text.find(c.original);
        ASSERT_NE(at, std::string::npos) << c.original << " is not in " << c.file;
        text.replace(at, std::string(c.original).size(), c.broken);
        write_file(file, text);
    } else {
        ASSERT_TRUE(fs::remove(file)) << c.file;
    }

    EXPECT_EQ(content_run(dir.path() / "src", dir.path() / "out"), 1);
    std::string error = read_file(dir.path() / "out.err");
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir.path() / "out" / ISSUE_FILE)) << "a build that stops writes no manifest";
}

// Four more pages than Wellnote #1's five: the tenth does not fit the cover's menu.
constexpr const char* TEN_PAGES = "page  about.txt    about.jpg   back5       off    \"ABOUT\"\n"
                                  "page a.txt a.jpg back1 on \"A\"\npage b.txt b.jpg back1 on \"B\"\n"
                                  "page c.txt c.jpg back1 on \"C\"\npage d.txt d.jpg back1 on \"D\"\n"
                                  "page e.txt e.jpg back1 on \"E\"\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentBrokenSource,
    testing::Values(
        // a menu label too tall for its 18-row band: the label's line in the manifest
        BrokenSource{"MenuLabelTooTall", "layout.txt", "menu         bold     14", "menu         bold     22",
                     "issue.txt:15: menu label 'INTRODUCTION' does not fit its row"},
        BrokenSource{"MenuLabelTooWide", "issue.txt", "\"ABOUT\"", "\"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\"",
                     "issue.txt:19: menu label 'WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW' is wider than the page"},
        BrokenSource{"UnknownDirective", "pages/water.txt", "## Two pictures of waves", "@frame 3",
                     "water.txt:5: unknown directive '@frame'"},
        BrokenSource{"FigureCommandShort", "pages/sound.txt", "arrow 120 64 236 64", "arrow 120 64",
                     "sound.txt:12: 'arrow' needs more values"},
        BrokenSource{"TileSizeNotDividing", "backgrounds.txt", "tiles 40 1 0.72 5", "tiles 48 1 0.72 5",
                     "the tile size must divide the picture's size"},
        BrokenSource{"BadColour", "backgrounds.txt", "#0a3552", "#0a35", "is not a colour"},
        // the cover must stay one screen high
        BrokenSource{"CoverTooTall", "pages/cover.txt", "@at 222", "@at 290", "the text runs past the page's 300 rows"},
        BrokenSource{"CoverWithoutMenu", "pages/cover.txt", "@menu\n", "", "cover.txt: the cover has no @menu line"},
        BrokenSource{"MenuOnAPage", "pages/water.txt", "## Two pictures of waves", "@menu",
                     "water.txt:5: only the cover carries the menu, once"},
        BrokenSource{"MenuWithValues", "pages/cover.txt", "@menu\n", "@menu \"INTRODUCTION\"\n",
                     "cover.txt:9: @menu takes no values: its labels are the manifest's"},
        // the manifest: bounds, names, and what its lines name in the other sources
        BrokenSource{"TenPages", "issue.txt", "page  about.txt    about.jpg   back5       off    \"ABOUT\"\n",
                     TEN_PAGES,
                     "issue.txt:24: a page more than the cover's menu holds: it has 9 rows"},
        BrokenSource{"NoTrack", "issue.txt", "track track1.txt\ntrack track2.txt", "",
                     "issue.txt: the manifest has no track line"},
        BrokenSource{"NineTracks", "issue.txt", "track track2.txt",
                     "track track2.txt\ntrack a\ntrack b\ntrack c\ntrack d\ntrack e\ntrack f\ntrack g",
                     "issue.txt:35: a track more than an issue plays: 8"},
        BrokenSource{"TrackTwice", "issue.txt", "track track2.txt", "track track1.txt",
                     "issue.txt:28: 'track1.txt' is listed on line 27 too"},
        BrokenSource{"NoTitle", "issue.txt", "title ", "# title ", "issue.txt: the manifest has no title line"},
        BrokenSource{"TitleOutsideTheCodePage", "issue.txt", "(2006)", "\u2603",
                     "issue.txt:6: the title has a character that CP1251 does not hold"},
        BrokenSource{"UnknownEntry", "issue.txt", "order water.txt", "ordre water.txt",
                     "issue.txt:24: unknown entry 'ordre'"},
        BrokenSource{"ASection", "issue.txt", "track track1.txt", "[tracks]\ntrack track1.txt",
                     "issue.txt:28: the manifest has no sections, but this line is in [tracks]"},
        BrokenSource{"WaterMaybe", "issue.txt", "back3       off", "back3       maybe",
                     "issue.txt:18: the water is 'on' or 'off', not 'maybe'"},
        BrokenSource{"PageLineShort", "issue.txt", "back5       off    \"ABOUT\"", "back5 off",
                     "issue.txt:19: a page line is: page SOURCE PICTURE BACKGROUND on|off \"LABEL\""},
        BrokenSource{"UnknownBackground", "issue.txt", "back2       on", "back9       on",
                     "issue.txt:17: no background recipe 'back9' in backgrounds.txt"},
        BrokenSource{"WaterAsBackground", "issue.txt", "back2       on", "water2      on",
                     "issue.txt:17: no background recipe 'water2' in backgrounds.txt"},
        BrokenSource{"MissingPageSource", "pages/decoder.txt", nullptr, nullptr,
                     "issue.txt:17: no file 'decoder.txt' in"},
        BrokenSource{"MissingScore", "scores/track2.txt", nullptr, nullptr, "issue.txt:28: no file 'track2.txt' in"},
        BrokenSource{"PictureInAFolder", "issue.txt", "about.jpg   back5", "../about.jpg back5",
                     "issue.txt:19: '../about.jpg' is not a data file's name"},
        BrokenSource{"OnePictureTwoPages", "issue.txt", "about.jpg   back5", "intro.jpg   back5",
                     "issue.txt:19: 'intro.jpg' is written by"},
        BrokenSource{"PictureNamedAsATrack", "issue.txt", "about.jpg   back5", "music1.ogg  back5",
                     "track1.txt:6: 'music1.ogg' is written by"},
        BrokenSource{"PictureNamedAsTheManifest", "issue.txt", "about.jpg   back5", "issue.dat   back5",
                     "issue.txt:19: 'issue.dat' is written by the compiled manifest as well"},
        BrokenSource{"SourceTwice", "issue.txt", "about.txt    about.jpg", "intro.txt    about.jpg",
                     "issue.txt:19: 'intro.txt' is listed on line 15 too"},
        BrokenSource{"OrderLeavesOutAPage", "issue.txt", "about.txt cover.txt", "cover.txt",
                     "issue.txt:24: the order leaves out 'about.txt'"},
        BrokenSource{"OrderNamesNoPage", "issue.txt", "about.txt cover.txt", "about.txt cover.txt back.txt",
                     "issue.txt:24: 'back.txt' is not one of the pages"},
        BrokenSource{"EnginePictureRenamed", "backgrounds.txt", "file water2.jpg", "file ripple.jpg",
                     "backgrounds.txt:21: the engine loads this picture as 'water2.jpg'"},
        BrokenSource{"BadNote", "scores/track1.txt", "e5:1.5 d5:0.5 c5:1 b4:0.5", "e5:1.5 h5:0.5 c5:1 b4:0.5",
                     "'h5' is not a note"},
        BrokenSource{"UnknownSection", "scores/track2.txt", "play intro waltz", "play intro walts", "no section 'walts'"},
        BrokenSource{"UnknownWave", "scores/track1.txt", "bass   triangle", "bass   square", "unknown wave 'square'"},
        // three beats do not fill a four-bar section of four beats a bar
        BrokenSource{"PatternShort", "scores/track1.txt", "kick_s  kick x:1 -:3", "kick_s  kick x:1 -:2",
                     "pattern 'kick_s' does not fill the section's bars"}),
    broken_source_name);

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double content_luminance(const uint8_t* rgb)
{
    double sum = 0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; c++) {
        const double value = rgb[c] / 255.0;
        sum += weights[c] * (value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4));
    }
    return sum;
}

// The brightest water a page is read over: the colour at the 95th percentile of
// luminance among the pixels of every water-mode page's background.
std::vector<uint8_t> content_bright_water()
{
    std::vector<std::pair<double, std::vector<uint8_t>>> pixels;
    const Issue issue = content_issue(CONTENT_DATA_DIR);
    for (int32_t page = 0; page < issue.page_count; ++page) {
        const IssuePage& entry = issue.pages[page];
        if (entry.water_mode != 1)
            continue;
        Image* back = image_load((std::string(CONTENT_DATA_DIR) + "/" + entry.background).c_str(), IMAGE_RGB);
        EXPECT_NE(back, nullptr) << entry.background;
        if (!back)
            continue;
        for (int i = 0; i < back->width * back->height; i += 7) {
            const uint8_t* rgb = back->pixels + size_t(i) * 3;
            pixels.push_back({content_luminance(rgb), {rgb[0], rgb[1], rgb[2]}});
        }
        image_free(back);
    }
    if (pixels.empty())
        return {255, 255, 255};
    std::nth_element(pixels.begin(), pixels.begin() + pixels.size() * 95 / 100, pixels.end());
    return pixels[pixels.size() * 95 / 100].second;
}

// Captions and small text, the finest ink of the pages, set with the real layout (on the
// text panel, and without it as on the cover) and composed over the brightest water as
// the frame composes a page: its tone minus 128 added to each channel. Each ink pixel is
// measured against the mean of the page tones around it that are not ink (its rim and
// the panel): the contrast ratio (L1 + 0.05) / (L2 + 0.05) of the two colours. Nine in
// ten ink pixels reach 4.5, the ratio small text needs to be read comfortably. The page is
// built as the one page of an issue made of Wellnote #1's layout, cover and shorter track.
double content_fine_text_contrast(const fs::path& dir, const std::string& page_start)
{
    fs::copy(CONTENT_SOURCE_DIR, dir / "src", fs::copy_options::recursive);
    write_file(dir / "src" / "issue.txt", "title \"Contrast\"\ncover cover.txt cover.jpg back1 on\n"
                                         "page fine.txt fine.jpg back1 on \"FINE TEXT\"\ntrack track2.txt\n");
    write_file(dir / "src" / "pages" / "fine.txt",
               page_start +
                   "@caption Each frame moves the water by the time it took, so it looks the same at any rate.\n"
                   "@caption A height map of two moving pictures bends the background as water would.\n"
                   "@center small \"Click a row, or press 1 to 5, to open its page.\"\n"
                   "@center small \"Right button or Esc brings you back here; Esc on this page quits.\"\n");
    EXPECT_EQ(content_run(dir / "src", dir / "out"), 0) << read_file(dir / "out.err");
    Image* page = image_load((dir / "out" / "fine.jpg").c_str(), IMAGE_GREY);
    if (!page)
        return 0;
    const std::vector<uint8_t> water = content_bright_water();
    const auto composed = [&](double tone) {
        uint8_t rgb[3];
        for (int c = 0; c < 3; c++)
            rgb[c] = uint8_t(std::clamp(water[c] + tone - 128.0, 0.0, 255.0));
        return content_luminance(rgb);
    };
    constexpr int INK = 200;     // a page tone this bright is text
    constexpr int AROUND = 160;  // tones below this around it are its rim and the panel
    std::vector<double> ratios;
    const int width = page->width;
    for (int y = 2; y < page->height - 2; y++)
        for (int x = 2; x < width - 2; x++) {
            const int tone = page->pixels[y * width + x];
            if (tone < INK)
                continue;
            double sum = 0;
            int count = 0;
            for (int dy = -2; dy <= 2; dy++)
                for (int dx = -2; dx <= 2; dx++) {
                    const int around = page->pixels[(y + dy) * width + x + dx];
                    if (around < AROUND) {
                        sum += around;
                        count++;
                    }
                }
            if (count > 0)
                ratios.push_back((composed(tone) + 0.05) / (composed(sum / count) + 0.05));
        }
    image_free(page);
    EXPECT_GT(ratios.size(), 1000u) << "the text has ink";
    if (ratios.empty())
        return 0;
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 10, ratios.end());
    return ratios[ratios.size() / 10];
}

TEST(ContentContrast, CaptionsAndSmallTextStandOutOverBrightWater)
{
    TempWorkDir dir;
    for (const char* page_start : {"", "@nopanel\n"}) {
        const fs::path case_dir = dir.path() / (*page_start ? "bare" : "panel");
        fs::create_directory(case_dir);
        EXPECT_GE(content_fine_text_contrast(case_dir, page_start), 4.5) << (*page_start ? "without" : "on") << " the panel";
    }
}

}  // namespace

