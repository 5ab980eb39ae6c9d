// The isolated pixels measure counts a pixel that stands alone, brighter or darker than all eight
// neighbours by more than the threshold, and nothing else; and the built water pages'
// backgrounds refract with few such pixels (their tiles' grout broke into 1.2 % of a frame
// when its lines were hard).
#include "isolated_pixels.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include "app/issue.h"

namespace {

// A 7 x 7 grey picture of tone 100 with the given pixels set: (x, y, tone).
struct Dot {
    int x, y, tone;
};

Picture isolated_picture(std::initializer_list<Dot> dots)
{
    Picture picture{7, 7, 3, std::vector<uint8_t>(7 * 7 * 3, 100)};
    for (const Dot& dot : dots)
        for (int c = 0; c < 3; ++c)
            picture.pixels[size_t(dot.y * 7 + dot.x) * 3 + c] = uint8_t(dot.tone);
    return picture;
}

TEST(IsolatedPixels, CountsPixelsThatStandAloneFromAllEightNeighbours)
{
    const struct {
        const char* what;
        Picture picture;
        long isolated;
    } cases[] = {
        {"flat", isolated_picture({}), 0},
        {"one dark pixel", isolated_picture({{3, 3, 60}}), 1},
        {"one bright pixel", isolated_picture({{3, 3, 140}}), 1},
        {"two dark pixels side by side", isolated_picture({{3, 3, 60}, {4, 3, 60}}), 0},
        {"two dark pixels apart", isolated_picture({{2, 3, 60}, {4, 3, 60}}), 2},
        {"darker than seven neighbours only", isolated_picture({{3, 3, 60}, {4, 4, 70}}), 0},
        {"within the threshold", isolated_picture({{3, 3, 100 - ISOLATED_THRESHOLD}}), 0},
        {"just past the threshold", isolated_picture({{3, 3, 100 - ISOLATED_THRESHOLD - 1}}), 1},
        {"a bright and a dark dot, not the pixel between", isolated_picture({{2, 2, 200}, {4, 4, 0}}), 2},
        {"on the rows left to the screen's edge", isolated_picture({{3, 1, 60}}), 0},
    };
    for (const auto& c : cases) {
        const IsolatedCount counted = isolated_count(c.picture);
        EXPECT_EQ(counted.isolated, c.isolated) << c.what;
        EXPECT_EQ(counted.measured, 3 * 5) << c.what;
    }
}

// The share of isolated pixels in the backgrounds alone, over every phase, for each page
// over the water: under half a percent (0.28 % for the pool floor, 0.04 % for the sea floor).
TEST(IsolatedPixels, WaterPagesRefractWithoutIsolatedPixels)
{
    TempWorkDir dir;
    std::string bare;
    ASSERT_TRUE(isolated_bare(OMBREL_DATA_DIR, dir.path().string(), &bare));
    Issue issue;
    char reason[256] = "";
    ASSERT_EQ(issue_load(OMBREL_DATA_DIR, &issue, reason, sizeof reason), ISSUE_READ) << reason;
    int water_pages = 0;
    for (int32_t page = 0; page < issue.page_count; ++page) {
        if (!issue.pages[page].water_mode)
            continue;
        water_pages++;
        long isolated = 0, measured = 0;
        for (const WaterPhase phase : WATER_PHASES) {
            const std::optional<Picture> frame = isolated_shot(OMBREL_TOOL_PATH, bare, page, phase, dir.path());
            ASSERT_TRUE(frame) << "page " << page;
            const IsolatedCount counted = isolated_count(*frame);
            isolated += counted.isolated;
            measured += counted.measured;
        }
        EXPECT_LT(double(isolated) / double(measured), 0.005) << "page " << page << ": " << isolated << " of "
                                                               << measured << " pixels stand alone";
    }
    EXPECT_GT(water_pages, 0);
}

}  // namespace
