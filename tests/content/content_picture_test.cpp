// The built pictures: each has the size its role needs, is a baseline JPEG of three
// components in one interleaved scan, and decodes with our decoder; the water and the
// wrapping backgrounds tile without a seam; the font grid measures as glyph cells; the
// cover's menu labels keep their ink inside the menu rows the presentation hit-tests.
#include "support/temp_dir.h"

#include "app/issue.h"
#include "app/pages.h"
#include "image/font.h"
#include "image/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ostream>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string content_path(const std::string& name)
{
    return std::string(CONTENT_DATA_DIR) + "/" + name;
}

// The issue of the build's data folder, as the engine reads it.
Issue content_issue()
{
    Issue issue;
    char reason[256] = "";
    EXPECT_EQ(issue_load(CONTENT_DATA_DIR, &issue, reason, sizeof reason), ISSUE_READ) << reason;
    return issue;
}

struct JpegLayout {
    bool baseline = false;      // an SOF0 frame and no other frame type
    int width = 0, height = 0;
    int components = 0;
    int h[3] = {0, 0, 0}, v[3] = {0, 0, 0};
    int scans = 0;
    int scan_components = 0;
    bool ends_with_eoi = false;
};

// Walks the marker segments and the entropy-coded data of a JPEG file.
JpegLayout content_jpeg_layout(const std::string& bytes)
{
    JpegLayout layout;
    auto byte = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
    size_t i = 2;
    bool other_frame = false;
    while (i + 4 <= bytes.size() && byte(i) == 0xFF) {
        unsigned marker = byte(i + 1);
        size_t length = byte(i + 2) << 8 | byte(i + 3);
        if (marker == 0xC0) {
            layout.height = static_cast<int>(byte(i + 5) << 8 | byte(i + 6));
            layout.width = static_cast<int>(byte(i + 7) << 8 | byte(i + 8));
            layout.components = static_cast<int>(byte(i + 9));
            for (int c = 0; c < std::min(layout.components, 3); c++) {
                layout.h[c] = static_cast<int>(byte(i + 11 + 3 * c) >> 4);
                layout.v[c] = static_cast<int>(byte(i + 11 + 3 * c) & 15);
            }
        } else if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            other_frame = true;
        }
        if (marker == 0xDA) {
            layout.scans++;
            layout.scan_components = static_cast<int>(byte(i + 4));
            // Entropy-coded data up to the next marker that is neither stuffing nor a restart.
            size_t j = i + 2 + length;
            while (j + 1 < bytes.size() && !(byte(j) == 0xFF && byte(j + 1) != 0 &&
                                             (byte(j + 1) < 0xD0 || byte(j + 1) > 0xD7)))
                j++;
            if (byte(j + 1) == 0xD9) {
                layout.ends_with_eoi = j + 2 == bytes.size();
                break;
            }
            i = j;
            continue;
        }
        i += 2 + length;
    }
    layout.baseline = layout.width > 0 && !other_frame;
    return layout;
}

struct Role {
    std::string file;
    int mode;
    int min_width, max_width;
    int min_height, max_height;
};

// Sizes each role needs: the screen is 640 x 300; the overlay walks pages row by row at
// the screen's width; the water frame reads a whole screen of background; the wrapping
// frame copies 640 pixels of each background row. The pictures are the engine's own and
// those the compiled manifest names, a background with the stricter role of its pages.
std::vector<Role> content_roles(const Issue& issue)
{
    std::vector<Role> roles = {{ISSUE_LOADING_PICTURE, IMAGE_RGB, 640, 640, 40, 40},
                               {ISSUE_FONT_PICTURE, IMAGE_GREY, 256, 256, 256, 256}};
    for (const char* water : ISSUE_WATER_PICTURES)
        roles.push_back({water, IMAGE_GREY, 256, 256, 256, 256});
    for (int32_t i = 0; i < issue.page_count; ++i) {
        const IssuePage& page = issue.pages[i];
        const int page_height = i == issue.cover ? 300 : 8192;
        roles.push_back({page.page, IMAGE_GREY, 640, 640, 300, page_height});
        const Role background = page.water_mode ? Role{page.background, IMAGE_SCREEN, 640, 640, 300, 4096}
                                                : Role{page.background, IMAGE_SCREEN, 640, 4096, 16, 4096};
        auto same = std::find_if(roles.begin(), roles.end(),
                                 [&](const Role& role) { return role.file == background.file; });
        if (same == roles.end())
            roles.push_back(background);
        else if (page.water_mode)
            *same = background;
    }
    return roles;
}

struct Loaded {
    Image* image;
    ~Loaded() { image_free(image); }
    uint8_t at(int x, int y, int bytes = 1, int channel = 0) const
    {
        return image->pixels[(static_cast<size_t>(y) * image->width + x) * bytes + channel];
    }
};

class ContentPicture : public testing::Test {
protected:
    TempWorkDir dir;  // the tracked memory writes its marker files here
};

TEST_F(ContentPicture, EachIsABaselineJpegOfItsRoleSizeAndDecodes)
{
    for (const Role& role : content_roles(content_issue())) {
        SCOPED_TRACE(role.file);
        std::string bytes = read_file(content_path(role.file));
        JpegLayout layout = content_jpeg_layout(bytes);
        EXPECT_TRUE(layout.baseline);
        EXPECT_EQ(layout.components, 3);
        EXPECT_EQ(layout.scans, 1);
        EXPECT_EQ(layout.scan_components, 3);
        EXPECT_TRUE(layout.ends_with_eoi);
        bool subsampled = layout.h[0] == 2 && layout.v[0] == 2;
        bool full = layout.h[0] == 1 && layout.v[0] == 1;
        EXPECT_TRUE(subsampled || full) << "luma " << layout.h[0] << "x" << layout.v[0];
        for (int c = 1; c < 3; c++)
            EXPECT_TRUE(layout.h[c] == 1 && layout.v[c] == 1);

        Loaded loaded{image_load(content_path(role.file).c_str(), role.mode)};
        ASSERT_NE(loaded.image, nullptr);
        ASSERT_NE(loaded.image->pixels, nullptr);
        EXPECT_EQ(loaded.image->width, layout.width);
        EXPECT_EQ(loaded.image->height, layout.height);
        EXPECT_GE(loaded.image->width, role.min_width);
        EXPECT_LE(loaded.image->width, role.max_width);
        EXPECT_GE(loaded.image->height, role.min_height);
        EXPECT_LE(loaded.image->height, role.max_height);
    }
}

// Mean absolute step between neighbouring rows (or columns) of a picture, the step from
// the last row back to the first kept apart: a seamless wrap looks like any inner step.
struct Steps {
    double inner;
    double seam;
};

Steps content_row_steps(const Loaded& picture, int bytes)
{
    int width = picture.image->width, height = picture.image->height;
    double inner = 0, seam = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            for (int c = 0; c < bytes; c++) {
                double step = std::abs(picture.at(x, y, bytes, c) - picture.at(x, (y + 1) % height, bytes, c));
                (y + 1 == height ? seam : inner) += step;
            }
    return {inner / ((height - 1.0) * width * bytes), seam / (double(width) * bytes)};
}

Steps content_column_steps(const Loaded& picture)
{
    int width = picture.image->width, height = picture.image->height;
    double inner = 0, seam = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            double step = std::abs(picture.at(x, y) - picture.at((x + 1) % width, y));
            (x + 1 == width ? seam : inner) += step;
        }
    return {inner / ((width - 1.0) * height), seam / double(height)};
}

class ContentScenery : public testing::Test {
protected:
    TempWorkDir dir;
};

TEST_F(ContentScenery, WaterIsSmoothTilesBothWaysAndItsDifferenceNeverWraps)
{
    Loaded water{image_load(content_path("water.jpg").c_str(), IMAGE_GREY)};
    Loaded water2{image_load(content_path("water2.jpg").c_str(), IMAGE_GREY)};
    ASSERT_NE(water.image, nullptr);
    ASSERT_NE(water2.image, nullptr);
    for (const Loaded* picture : {&water, &water2}) {
        Steps rows = content_row_steps(*picture, 1);
        Steps columns = content_column_steps(*picture);
        EXPECT_GT(rows.inner, 0.05) << "flat water bends nothing";
        EXPECT_LE(rows.seam, 2 * rows.inner + 0.5);
        EXPECT_LE(columns.seam, 2 * columns.inner + 0.5);
        int steepest = 0;
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 256; x++)
                steepest = std::max({steepest, std::abs(picture->at(x, y) - picture->at((x + 1) & 255, y)),
                                     std::abs(picture->at(x, y) - picture->at(x, (y + 1) & 255))});
        EXPECT_LE(steepest, 8) << "each step of height moves the view by 4 pixels";
    }
    int lowest = 255, highest = 0;
    for (int i = 0; i < 256 * 256; i++) {
        lowest = std::min<int>(lowest, water.image->pixels[i]);
        highest = std::max<int>(highest, water2.image->pixels[i]);
    }
    EXPECT_GT(lowest, highest) << "the 8-bit difference water - water2 would wrap";
}

TEST_F(ContentScenery, WrappingBackgroundsTileAtTheirOwnHeight)
{
    const Issue issue = content_issue();
    for (int32_t i = 0; i < issue.page_count; ++i) {
        if (issue.pages[i].water_mode)
            continue;
        const char* name = issue.pages[i].background;
        Loaded back{image_load(content_path(name).c_str(), IMAGE_SCREEN)};
        ASSERT_NE(back.image, nullptr) << name;
        Steps rows = content_row_steps(back, 4);
        EXPECT_LE(rows.seam, 2 * rows.inner + 1.0) << name;
    }
}

TEST_F(ContentScenery, PagesAreNeutralWhereNothingIsDrawn)
{
    const Issue issue = content_issue();
    for (int32_t i = 0; i < issue.page_count; ++i) {
        const char* name = issue.pages[i].page;
        Loaded page{image_load(content_path(name).c_str(), IMAGE_GREY)};
        ASSERT_NE(page.image, nullptr) << name;
        int height = page.image->height;
        for (int y : {0, 1, height / 2, height - 1})
            for (int x : {0, 8, 631, 639})
                EXPECT_NEAR(page.at(x, y), 128, 1) << name << " at " << x << ", " << y;
    }
}

TEST_F(ContentScenery, FontGridMeasuresOneGlyphPerCell)
{
    font_measure(content_path("font.jpg").c_str(), 16, 16);
    ASSERT_NE(g_font.font_image.pixels, nullptr);
    EXPECT_EQ(g_font.cell_width, 16);
    EXPECT_EQ(g_font.cell_height, 16);
    // Every printable ASCII code has ink, clear of the cell's last column.
    for (int code = '!'; code <= '~'; code++) {
        EXPECT_GE(g_font.glyph_width[code], 1) << char(code);
        EXPECT_LE(g_font.glyph_left[code] + g_font.glyph_width[code], 15) << char(code);
    }
    // Empty cells span the whole cell from its left edge.
    for (int code : {0, 31, int(' ')}) {
        EXPECT_EQ(g_font.glyph_left[code], 0) << code;
        EXPECT_EQ(g_font.glyph_width[code], 16) << code;
    }
    EXPECT_LT(g_font.glyph_width['i'], g_font.glyph_width['W']);
    EXPECT_LT(g_font.glyph_width['.'], g_font.glyph_width['m']);
    EXPECT_LE(g_font.glyph_width[0xC6], 15) << "Cyrillic Zhe of the code page has a glyph";
    // No glyph touches the next cell below: every cell's bottom row is dark.
    const uint8_t* pixels = g_font.font_image.pixels;
    int bright = 0;
    for (int row = 15; row < 256; row += 16)
        for (int x = 0; x < 256; x++)
            bright += pixels[row * 256 + x] > 5;
    EXPECT_EQ(bright, 0);
    font_release();
}

constexpr int INK = 48;  // a tone this far from 128 is ink (text or its dark rim)

TEST_F(ContentScenery, CoverMenuInkStaysInsideTheMenuRows)
{
    const Issue issue = content_issue();
    Loaded cover{image_load(content_path(issue.pages[issue.cover].page).c_str(), IMAGE_GREY)};
    ASSERT_NE(cover.image, nullptr);
    ASSERT_EQ(cover.image->height, 300);
    auto row_has_ink = [&](int row) {
        for (int x = 0; x < 640; x++)
            if (std::abs(cover.at(x, row) - 128) >= INK)
                return true;
        return false;
    };
    // The picture's row r shows on client row r + 1 when the page is at its top.
    auto picture_row = [](int client_row) { return client_row - 1; };
    int band_top = picture_row(menu_row_top(0));
    int band_bottom = picture_row(menu_row_top(issue.menu_count));
    for (int row = band_top - 4; row < band_top; row++)
        EXPECT_FALSE(row_has_ink(row)) << "ink just above the menu, picture row " << row;
    for (int row = band_bottom; row < band_bottom + 4; row++)
        EXPECT_FALSE(row_has_ink(row)) << "ink just below the menu, picture row " << row;
    for (int entry = 0; entry < issue.menu_count; entry++) {
        int top = picture_row(menu_row_top(entry));
        int first = INT_MAX, last = INT_MIN;
        for (int row = top; row < top + MENU_ROW_HEIGHT; row++)
            if (row_has_ink(row)) {
                first = std::min(first, row);
                last = std::max(last, row);
            }
        ASSERT_NE(first, INT_MAX) << "menu entry " << entry << " has no label";
        EXPECT_GT(first, top) << "entry " << entry << " touches the row above";
        EXPECT_LT(last, top + MENU_ROW_HEIGHT - 1) << "entry " << entry << " touches the row below";
        // A click anywhere on the label's rows picks this entry.
        for (int row = first; row <= last; row++)
            EXPECT_EQ(menu_row_at(row + 1), entry) << "picture row " << row;
    }
}

}  // namespace
