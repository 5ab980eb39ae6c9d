// The content builders: the same sources give the same bytes on every run, the build's
// data folder is such a run, and faulty sources stop the build with the file and line.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/pages.h"
#include "image/image.h"

namespace fs = std::filesystem;

namespace {

int content_run(const std::string& builder, const fs::path& sources, const fs::path& out)
{
    std::string command = builder + " '" + sources.string() + "' '" + out.string() + "' 2> '" +
                          (out.parent_path() / (out.filename().string() + ".err")).string() + "'";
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

void content_build_all(const fs::path& out)
{
    ASSERT_EQ(content_run(CONTENT_PICTURES_PATH, CONTENT_SOURCE_DIR, out), 0);
    ASSERT_EQ(content_run(CONTENT_MUSIC_PATH, CONTENT_SOURCE_DIR, out), 0);
}

TEST(ContentBuild, TwoBuildsGiveTheSameBytesAsTheBuildsData)
{
    TempWorkDir dir;
    content_build_all(dir.path() / "first");
    content_build_all(dir.path() / "second");
    std::map<std::string, std::string> first = content_files(dir.path() / "first");
    std::map<std::string, std::string> second = content_files(dir.path() / "second");
    std::map<std::string, std::string> built = content_files(CONTENT_DATA_DIR);

    const char* expected[] = {"loading.jpg", "water.jpg", "water2.jpg", "font.jpg",   "back1.jpg",
                              "back2.jpg",   "back3.jpg", "back4.jpg",  "back5.jpg",  "cover.jpg",
                              "00.jpg",      "01.jpg",    "02.jpg",     "intro.jpg",  "about.jpg",
                              "music1.ogg",  "music2.ogg"};
    EXPECT_EQ(first.size(), std::size(expected));
    for (const char* name : expected) {
        ASSERT_TRUE(first.count(name)) << name;
        EXPECT_GT(first[name].size(), 1000u) << name;
        EXPECT_TRUE(first[name] == second[name]) << name << " differs between two builds";
        EXPECT_TRUE(first[name] == built[name]) << name << " differs from " << CONTENT_DATA_DIR;
    }
}

struct BrokenSource {
    const char* name;
    const char* builder;
    const char* file;      // source file, relative to the content folder
    const char* original;  // text replaced in it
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
    std::string text = read_file(file);
    size_t at = text.find(c.original);
    ASSERT_NE(at, std::string::npos) << c.original << " is not in " << c.file;
    text.replace(at, std::string(c.original).size(), c.broken);
    write_file(file, text);

    std::string builder = std::string(c.builder) == "music" ? CONTENT_MUSIC_PATH : CONTENT_PICTURES_PATH;
    EXPECT_EQ(content_run(builder, dir.path() / "src", dir.path() / "out"), 1);
    std::string error = read_file(dir.path() / "out.err");
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentBrokenSource,
    testing::Values(
        // a menu label too tall for its 18-row band
        BrokenSource{"MenuLabelTooTall", "pictures", "layout.txt", "menu         bold     14", "menu         bold     22",
                     "cover.txt:10: menu label 'INTRODUCTION' does not fit its row"},
        BrokenSource{"UnknownDirective", "pictures", "pages/water.txt", "## Two pictures of waves", "@frame 3",
                     "water.txt:5: unknown directive '@frame'"},
        BrokenSource{"FigureCommandShort", "pictures", "pages/sound.txt", "arrow 120 64 236 64", "arrow 120 64",
                     "sound.txt:12: 'arrow' needs more values"},
        BrokenSource{"TileSizeNotDividing", "pictures", "backgrounds.txt", "tiles 40 3 0.62", "tiles 48 3 0.62",
                     "the tile size must divide the picture's size"},
        BrokenSource{"BadColour", "pictures", "backgrounds.txt", "#0a3552", "#0a35", "is not a colour"},
        // the cover must stay one screen high
        // one label for each of the presentation's menu rows
        BrokenSource{"MenuItemTooMany", "pictures", "pages/cover.txt", "item \"ABOUT\"", "item \"ABOUT\"\nitem \"MORE\"",
                     "cover.txt:9: the menu needs 5 items, one a row"},
        BrokenSource{"MenuItemMissing", "pictures", "pages/cover.txt", "item \"ABOUT\"\n", "",
                     "cover.txt:9: the menu needs 5 items, one a row"},
        BrokenSource{"CoverTooTall", "pictures", "pages/cover.txt", "@at 222", "@at 290", "the text runs past the page's 300 rows"},
        BrokenSource{"BadNote", "music", "scores/track1.txt", "e5:1.5 d5:0.5 c5:1 b4:0.5", "e5:1.5 h5:0.5 c5:1 b4:0.5",
                     "'h5' is not a note"},
        BrokenSource{"UnknownSection", "music", "scores/track2.txt", "play intro waltz", "play intro walts", "no section 'walts'"},
        BrokenSource{"UnknownWave", "music", "scores/track1.txt", "bass   triangle", "bass   square", "unknown wave 'square'"},
        // three beats do not fill a four-bar section of four beats a bar
        BrokenSource{"PatternShort", "music", "scores/track1.txt", "kick_s  kick x:1 -:3", "kick_s  kick x:1 -:2",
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
    for (const PageEntry& entry : PAGE_TABLE) {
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
// ten ink pixels reach 4.5, the ratio small text needs to be read comfortably.
double content_fine_text_contrast(const fs::path& dir, const std::string& page_start)
{
    fs::copy(CONTENT_SOURCE_DIR, dir / "src", fs::copy_options::recursive);
    write_file(dir / "src" / "pages" / "water.txt",
               page_start +
                   "@caption Each frame moves the water by the time it took, so it looks the same at any rate.\n"
                   "@caption A height map of two moving pictures bends the background as water would.\n"
                   "@center small \"Click a row, or press 1 to 5, to open its page.\"\n"
                   "@center small \"Right button or Esc brings you back here; Esc on this page quits.\"\n");
    EXPECT_EQ(content_run(CONTENT_PICTURES_PATH, dir / "src", dir / "out"), 0) << read_file(dir / "out.err");
    Image* page = image_load((dir / "out" / "00.jpg").c_str(), IMAGE_GREY);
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

