// Picture services: image_load in its three modes for colour and grey files and its
// failures, image_blit's scaling, inversion, refusals and clipping, font_measure's cells.
#include <gtest/gtest.h>

#include <vector>

#include "core/mem.h"
#include "image/font.h"
#include "image/image.h"
#include "jpeg_fixtures.h"
#include "support/temp_dir.h"

namespace {

FixtureOptions picture_options(bool grey)
{
    FixtureOptions options;
    options.width = 37;
    options.height = 21;
    options.quality = 90;
    options.sampling_h = 2;
    options.sampling_v = 1;
    options.grey = grey;
    return options;
}

void expect_no_tracked_blocks()
{
    EXPECT_EQ(mem_storage_head(), nullptr);
    EXPECT_EQ(mem_dynamic_head(), nullptr);
}

// What each mode makes of one decoded pixel R, G, B (R = G = B in a grey file).
std::vector<uint8_t> as_rgb(uint8_t r, uint8_t g, uint8_t b) { return {r, g, b}; }
std::vector<uint8_t> as_grey(uint8_t r, uint8_t g, uint8_t b) { return {static_cast<uint8_t>((r + g + b) / 3)}; }
std::vector<uint8_t> as_screen(uint8_t r, uint8_t g, uint8_t b) { return {b, g, r, 0xFF}; }

TEST(ImageLoad, EachModeOfAColourAndAGreyFile)
{
    struct ModeCase {
        const char* name;
        bool grey_file;
        int mode;
        std::vector<uint8_t> (*pixel)(uint8_t r, uint8_t g, uint8_t b);
    };
    const ModeCase cases[] = {
        {"colour file, RGB", false, IMAGE_RGB, as_rgb},
        {"colour file, grey", false, IMAGE_GREY, as_grey},
        {"colour file, screen", false, IMAGE_SCREEN, as_screen},
        {"colour file, 7 is no mode: RGB", false, 7, as_rgb},
        {"colour file, -1 is no mode: RGB", false, -1, as_rgb},
        {"grey file, RGB", true, IMAGE_RGB, as_rgb},
        {"grey file, grey", true, IMAGE_GREY, as_grey},
        {"grey file, screen", true, IMAGE_SCREEN, as_screen},
    };
    TempWorkDir dir;
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = fixture_jpeg(picture_options(c.grey_file));
        write_file("picture.jpg", file);
        const Decoded decoded = decode_engine(file);
        ASSERT_TRUE(decoded.ok);
        ASSERT_EQ(decoded.components, c.grey_file ? 1 : 3);
        std::vector<uint8_t> expected;
        for (size_t i = 0; i < decoded.pixels.size(); i += decoded.components) {
            const uint8_t* p = &decoded.pixels[i];
            const std::vector<uint8_t> pixel = c.grey_file ? c.pixel(p[0], p[0], p[0]) : c.pixel(p[0], p[1], p[2]);
            expected.insert(expected.end(), pixel.begin(), pixel.end());
        }
        Image* image = image_load("picture.jpg", c.mode);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->width, 37);
        ASSERT_EQ(image->height, 21);
        EXPECT_EQ(std::vector<uint8_t>(image->pixels, image->pixels + expected.size()), expected);
        image_free(image);
    }
    expect_no_tracked_blocks();
}

TEST(ImageLoad, FailuresGiveNullAndKeepNothing)
{
    TempWorkDir dir;
    write_file("text.jpg", "not a picture");
    std::string progressive = fixture_jpeg(picture_options(false));
    progressive[progressive.find("\xFF\xC0")] = '\xFF';
    progressive[progressive.find("\xFF\xC0") + 1] = '\xC2';
    write_file("progressive.jpg", progressive);
    write_file("cut.jpg", fixture_jpeg(picture_options(false)).substr(0, 100));
    for (const char* path : {"missing.jpg", "text.jpg", "progressive.jpg", "cut.jpg", "."}) {
        for (int mode : {IMAGE_RGB, IMAGE_GREY, IMAGE_SCREEN})
            EXPECT_EQ(image_load(path, mode), nullptr) << path;
    }
    expect_no_tracked_blocks();
    image_free(nullptr);
}

TEST(ImageNew, RecordOfItsKindAndAWritableBlockOfStorage)
{
    TempWorkDir dir;
    for (MemKind kind : {MEM_DYNAMIC, MEM_STORAGE}) {
        Image* image = image_new(7, 3, 4, kind);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 7);
        EXPECT_EQ(image->height, 3);
        ASSERT_NE(image->pixels, nullptr);
        EXPECT_EQ(mem_storage_head()->size, 7u * 3 * 4) << "the pixel block is the newest storage block";
        const BlockHeader* record = kind == MEM_DYNAMIC ? mem_dynamic_head() : mem_storage_head()->next;
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record + 1, static_cast<const void*>(image)) << "the record comes from its kind's list";
        mem_fill(image->pixels, 7 * 3 * 4, 0x5A);
        image_free(image);
        expect_no_tracked_blocks();
    }
}

TEST(ImageNew, SizesThatCannotBeMadeGiveNullAndKeepNothing)
{
    struct SizeCase {
        int32_t width, height, bytes;
    } cases[] = {{0, 5, 1}, {5, 0, 1}, {5, 5, 0}, {-1, 5, 1}, {5, -3, 4}, {65536, 65536, 1}, {32768, 32768, 4}};
    for (const SizeCase& c : cases) {
        EXPECT_EQ(image_new(c.width, c.height, c.bytes), nullptr) << c.width << " x " << c.height << " x " << c.bytes;
        expect_no_tracked_blocks();
    }
}

TEST(ImageFree, ReleasesARecordWithoutPixels)
{
    auto* image = static_cast<Image*>(mem_alloc(MEM_STORAGE, sizeof(Image), "image"));
    image->width = image->height = 0;
    image->pixels = nullptr;
    image_free(image);
    expect_no_tracked_blocks();
}

// A screen with guard words on both sides, to see any write outside it.
class TestScreen {
public:
    TestScreen(int width, int height) : words_(static_cast<size_t>(width) * height + 2 * GUARD, FILL)
    {
        device_ = Device{};
        device_.screen_width = width;
        device_.screen_height = height;
        device_.screen = words_.data() + GUARD;
    }
    Device* device() { return &device_; }
    uint32_t at(int x, int y) const { return device_.screen[y * device_.screen_width + x]; }
    bool guards_intact() const
    {
        for (size_t i = 0; i < GUARD; ++i)
            if (words_[i] != FILL || words_[words_.size() - 1 - i] != FILL)
                return false;
        return true;
    }
    static constexpr uint32_t FILL = 0x12345678;

private:
    static constexpr size_t GUARD = 64;
    std::vector<uint32_t> words_;
    Device device_;
};

// An RGB picture whose pixel (x, y) is R = x, G = y, B = x ^ y.
struct TestPicture {
    TestPicture(int width, int height) : bytes(static_cast<size_t>(width) * height * 3)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 3];
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = static_cast<uint8_t>(x ^ y);
            }
        image = Image{width, height, bytes.data()};
    }
    static uint32_t packed(int x, int y)
    {
        return 0xFF000000u | static_cast<uint32_t>(x & 255) << 16 | static_cast<uint32_t>(y & 255) << 8 | ((x ^ y) & 255);
    }
    std::vector<uint8_t> bytes;
    Image image;
};

TEST(ImageBlit, SameSizeCopiesPixelForPixel)
{
    TestScreen screen(640, 300);
    TestPicture picture(640, 40);
    image_blit(0, 130, 640, 40, &picture.image, screen.device(), 0);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(screen.at(x, y), y >= 130 && y < 170 ? TestPicture::packed(x, y - 130) : TestScreen::FILL) << x << "," << y;
    EXPECT_TRUE(screen.guards_intact());
}

TEST(ImageBlit, HalfSizeTakesEverySecondPixelFromTheTopLeft)
{
    TestScreen screen(640, 300);
    TestPicture picture(640, 40);
    image_blit(5, 7, 320, 20, &picture.image, screen.device(), 0);
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 320; ++j)
            ASSERT_EQ(screen.at(5 + j, 7 + i), TestPicture::packed(2 * j, 2 * i));
    EXPECT_EQ(screen.at(325, 7), TestScreen::FILL);
    EXPECT_EQ(screen.at(5, 27), TestScreen::FILL);
}

TEST(ImageBlit, EnlargingRepeatsNearestBelow)
{
    TestScreen screen(64, 32);
    TestPicture picture(4, 3);
    image_blit(0, 0, 10, 7, &picture.image, screen.device(), 0);
    // Steps: 4 * 16384 / 10 = 6553, 3 * 16384 / 7 = 7021.
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 10; ++j)
            ASSERT_EQ(screen.at(j, i), TestPicture::packed(j * 6553 >> 14, i * 7021 >> 14)) << j << "," << i;
}

TEST(ImageBlit, InvertComplementsAllBits)
{
    TestScreen screen(16, 16);
    std::vector<uint8_t> black(3, 0);
    const Image picture{1, 1, black.data()};
    image_blit(2, 3, 1, 1, &picture, screen.device(), 1);
    EXPECT_EQ(screen.at(2, 3), 0x00FFFFFFu);
    TestPicture pattern(4, 4);
    image_blit(4, 4, 4, 4, &pattern.image, screen.device(), 255);
    EXPECT_EQ(screen.at(5, 6), ~TestPicture::packed(1, 2));
}

TEST(ImageBlit, RefusedCallsDrawNothing)
{
    TestScreen screen(32, 16);
    TestPicture picture(8, 8);
    const Image no_pixels{8, 8, nullptr};
    const Image empty{0, 8, picture.bytes.data()};
    struct Call {
        int x, y, w, h;
        const Image* image;
    };
    const Call calls[] = {
        {-1, 0, 8, 8, &picture.image}, {0, -1, 8, 8, &picture.image}, {32, 0, 8, 8, &picture.image}, {0, 16, 8, 8, &picture.image},
        {0, 0, 0, 8, &picture.image},  {0, 0, 8, -3, &picture.image}, {0, 0, 8, 8, nullptr},          {0, 0, 8, 8, &no_pixels},
        {0, 0, 8, 8, &empty},
    };
    for (const Call& call : calls)
        image_blit(call.x, call.y, call.w, call.h, call.image, screen.device(), 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(screen.at(x, y), TestScreen::FILL);
    EXPECT_TRUE(screen.guards_intact());
}

// Past the right or bottom edge the rectangle is cut, and what is drawn is what the
// whole rectangle would show there.
TEST(ImageBlit, RectanglePastTheEdgesIsClipped)
{
    TestPicture picture(50, 30);
    TestScreen small(40, 20);
    TestScreen large(200, 200);
    image_blit(25, 12, 77, 41, &picture.image, small.device(), 0);
    image_blit(25, 12, 77, 41, &picture.image, large.device(), 0);
    EXPECT_TRUE(small.guards_intact());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(small.at(x, y), large.at(x, y)) << x << "," << y;
    image_blit(39, 19, 1000000, 1000000, &picture.image, small.device(), 0);
    EXPECT_EQ(small.at(39, 19), TestPicture::packed(0, 0));
    EXPECT_TRUE(small.guards_intact());
}

// Writes a grey JPEG (quality 100: values within 1 or 2 of the drawn ones) whose pixel
// (x, y) is ink(x, y) ? 200 : 0.
template <typename Ink>
void write_font(const char* path, int width, int height, Ink ink)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = ink(x, y) ? 200 : 0;
    FixtureOptions options;
    options.width = width;
    options.height = height;
    options.quality = 100;
    options.grey = true;
    options.sampling_h = options.sampling_v = 1;
    write_file(path, fixture_jpeg_from(rgb, options));
}

TEST(FontMeasure, CellsOfASixteenBySixteenGrid)
{
    TempWorkDir dir;
    write_font("font.jpg", 256, 256, [](int x, int y) {
        const int cell = (y / 16) * 16 + x / 16, column = x % 16, row = y % 16;
        switch (cell) {
        case 0: return column >= 3 && column <= 9 && row >= 4 && row < 12;
        case 2: return column == 12 && row == 8;
        case 17: return row >= 2 && row < 14;
        case 255: return column == 15 && row == 15;
        default: return false;
        }
    });
    font_measure("font.jpg", 16, 16);
    ASSERT_NE(g_font.font_image.pixels, nullptr);
    EXPECT_EQ(g_font.font_image.width, 256);
    EXPECT_EQ(g_font.columns, 16);
    EXPECT_EQ(g_font.rows, 16);
    EXPECT_EQ(g_font.cell_width, 16);
    EXPECT_EQ(g_font.cell_height, 16);
    struct Glyph {
        int glyph, left, width, start;
    };
    const Glyph glyphs[] = {
        {0, 3, 7, 3},
        {1, 0, 16, 16},                    // no ink: the whole cell from its left edge
        {2, 12, 1, 32 + 12},               // one ink column
        {17, 0, 16, 16 * 256 + 16},
        {255, 15, 1, 240 * 256 + 240 + 15},
        {254, 0, 16, 240 * 256 + 224},
    };
    for (const Glyph& g : glyphs) {
        EXPECT_EQ(g_font.glyph_left[g.glyph], g.left) << g.glyph;
        EXPECT_EQ(g_font.glyph_width[g.glyph], g.width) << g.glyph;
        EXPECT_EQ(g_font.glyph_start[g.glyph], g.start) << g.glyph;
    }
    font_release();
    EXPECT_EQ(g_font.font_image.pixels, nullptr);
    expect_no_tracked_blocks();
}

TEST(FontMeasure, GridsThatDoNotFitMeasureOnlyInsideThePicture)
{
    TempWorkDir dir;
    write_font("font.jpg", 100, 50, [](int x, int y) { return x == 99 && y == 49; });
    // 100 / 16 = 6 wide cells: 17 a row, the last (columns 96..99) cut by the edge;
    // 50 / 16 = 3 high, the last row of cells (line 48..49) cut as well.
    font_measure("font.jpg", 16, 16);
    EXPECT_EQ(g_font.cell_width, 6);
    EXPECT_EQ(g_font.cell_height, 3);
    const int last = 16 * 17 + 16;
    EXPECT_EQ(g_font.glyph_left[last], 3);
    EXPECT_EQ(g_font.glyph_width[last], 1);
    EXPECT_EQ(g_font.glyph_start[last], 48 * 100 + 96 + 3);
    EXPECT_EQ(g_font.glyph_width[last + 1], 0);  // nothing measured past the picture
    for (const auto& [columns, rows] : {std::pair{0, 16}, std::pair{16, 0}, std::pair{101, 4}, std::pair{4, 51}, std::pair{-3, 2}}) {
        font_measure("font.jpg", columns, rows);
        EXPECT_EQ(g_font.columns, columns);
        EXPECT_EQ(g_font.glyph_width[0], 0) << columns << " x " << rows;
    }
    // 1 x 1 cells: 5000 of them, of which the tables hold the first 512.
    font_measure("font.jpg", 100, 50);
    EXPECT_EQ(g_font.cell_width, 1);
    EXPECT_EQ(g_font.glyph_width[511], 1);
    EXPECT_EQ(g_font.glyph_start[511], 511);
    font_release();
    expect_no_tracked_blocks();
}

TEST(FontMeasure, MissingFontMeasuresNothing)
{
    TempWorkDir dir;
    font_measure("missing.jpg", 16, 16);
    EXPECT_EQ(g_font.font_image.pixels, nullptr);
    EXPECT_EQ(g_font.cell_width, 0);
    EXPECT_EQ(g_font.glyph_width[0], 0);
    font_release();
    expect_no_tracked_blocks();
}

}  // namespace
