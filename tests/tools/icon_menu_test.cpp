// `ombrel icon` and `ombrel menu`: the .ico and the PNG pictures read back pixel by pixel
// equal the icon the window shows, and the menu rows the scripts click are the rows the
// cover hit-tests.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/pages.h"
#include "device/window_icon.h"
#include "support/temp_dir.h"

namespace {

// Gives the command's exit status, or -1 when the shell did not exit normally, which equals no
// status expected here. The arguments go to the shell unquoted, so a caller can write '' for an
// empty one. Both output files land in the current folder and are overwritten by the next run, so
// read them before running again.
int run(const std::string& arguments)
{
    const std::string command = std::string(OMBREL_TOOL_PATH) + " " + arguments + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads `count` bytes at `at`, least significant first, by walking down from the last: 16 00 00 00
// (hex) gives 22. The value has room for four bytes. The cast to uint8_t keeps a byte above 127
// from being sign-extended, and at() throws when the file is too short.
uint32_t little(const std::string& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | uint8_t(bytes.at(at + size_t(i)));
    return value;
}

TEST(ToolIcon, TheIcoHoldsTheWindowsIconPixelForPixel)
{
    TempWorkDir dir;
    ASSERT_EQ(run("icon wellnote.ico"), 0) << read_file("err.txt");
    const std::string ico = read_file("wellnote.ico");
    // The 6-byte header and one 16-byte directory entry, which the fixed offsets below rely on.
    ASSERT_GE(ico.size(), 22u);
    EXPECT_EQ(little(ico, 2, 2), 1u) << "an icon";
    ASSERT_EQ(little(ico, 4, 2), 1u) << "one picture";
    EXPECT_EQ(uint8_t(ico[6]), WINDOW_ICON_SIZE);
    EXPECT_EQ(uint8_t(ico[7]), WINDOW_ICON_SIZE);
    // The entry starts at 6: its byte count is at 14 and the picture's offset at 18. The picture
    // has to end exactly where the file does.
    const size_t image = little(ico, 18, 4);
    ASSERT_EQ(image + little(ico, 14, 4), ico.size());
    EXPECT_EQ(little(ico, image + 4, 4), uint32_t(WINDOW_ICON_SIZE));
    EXPECT_EQ(little(ico, image + 8, 4), uint32_t(2 * WINDOW_ICON_SIZE)) << "colour rows and mask rows";
    ASSERT_EQ(little(ico, image + 14, 2), 4u) << "4 bits a pixel";
    // The bitmap header's first field is its own size, so the palette starts right after it, with
    // 4 bytes a colour. Then come the colour rows at two pixels a byte and the mask at eight. The
    // sums count no row padding, which fits a width that is a multiple of 32, as bitmap rows fill
    // whole 4-byte words.
    const size_t palette = image + little(ico, image, 4);
    const size_t colours = palette + 4 * WINDOW_ICON_COLOURS;
    const size_t mask = colours + WINDOW_ICON_SIZE * WINDOW_ICON_SIZE / 2;
    ASSERT_EQ(mask + WINDOW_ICON_SIZE * WINDOW_ICON_SIZE / 8, ico.size());

    uint32_t shown[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE];
    window_icon_pixels(shown);
    int clear = 0;
    for (int y = 0; y < WINDOW_ICON_SIZE; ++y)
        for (int x = 0; x < WINDOW_ICON_SIZE; ++x) {
            const size_t row = size_t(WINDOW_ICON_SIZE - 1 - y);  // bottom row first
            // The left pixel of a pair is in the high half of the byte: x 4 is the high half of
            // byte 2, x 5 the low half.
            const uint8_t pair = uint8_t(ico[colours + row * WINDOW_ICON_SIZE / 2 + size_t(x / 2)]);
            const int index = x % 2 ? pair & 15 : pair >> 4;
            // The mask's leftmost pixel is the top bit: x 10 is bit 5 of byte 1. A set bit means
            // transparent.
            const bool transparent = uint8_t(ico[mask + row * WINDOW_ICON_SIZE / 8 + size_t(x / 8)]) >> (7 - x % 8) & 1;
            const uint32_t rgb = little(ico, palette + 4 * size_t(index), 3);  // blue, green, red
            // The window's pixels have alpha in the top byte, and a transparent one must be 0 as a
            // whole, whatever palette colour lies under the mask.
            const uint32_t pixel = transparent ? 0 : 0xFF000000u | rgb;
            clear += transparent;
            ASSERT_EQ(pixel, shown[y * WINDOW_ICON_SIZE + x]) << "x " << x << " y " << y;
        }
    // Both kinds of pixel must occur, so an icon wholly clear or wholly opaque does not pass.
    EXPECT_GT(clear, 0);
    EXPECT_LT(clear, WINDOW_ICON_SIZE * WINDOW_ICON_SIZE);
}

// The PNG counterpart of little(): four bytes, most significant first, so 00 00 01 00 gives 256.
uint32_t big(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | uint8_t(bytes.at(at + i));
    return value;
}

struct PngIcon {
    uint32_t width = 0, height = 0;
    std::string header;  // the IHDR data
    std::string rows;    // the inflated IDAT data
};

// Reads the chunks up to IEND, each with its CRC checked; an empty header on any fault.
PngIcon png_read(const std::string& file, std::string& fault)
{
    PngIcon png;
    if (file.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) {
        fault = "no PNG signature";
        return png;
    }
    // The IDAT chunks are pieces of one zlib stream, so they are joined before inflating.
    std::string deflated;
    // A chunk is 12 bytes besides its data: length, type and CRC, 4 each.
    for (size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = big(file, at);
        if (at + 12 + length > file.size()) {
            fault = "a chunk runs past the end";
            return png;
        }
        const std::string type = file.substr(at + 4, 4);
        const std::string data = file.substr(at + 8, length);
        // The CRC covers the type and the data but not the length, hence the start at + 4 and the
        // 4 + length bytes.
        const auto* checked = reinterpret_cast<const Bytef*>(file.data() + at + 4);
        if (uint32_t(crc32(0, checked, 4 + length)) != big(file, at + 8 + length)) {
            fault = "bad CRC in " + type;
            return png;
        }
        at += 12 + length;
        if (type == "IHDR")
            png.header = data;
        else if (type == "IDAT")
            deflated += data;
        else if (type == "IEND") {
            // Checked before the width and height are read out of the header.
            if (png.header.size() != 13) {
                fault = "no 13-byte IHDR";
                png.header.clear();
                return png;
            }
            png.width = big(png.header, 0);
            png.height = big(png.header, 4);
            // A row is one filter byte and 4 bytes a pixel, so 32 by 32 makes 32 * 129 = 4128
            // bytes.
            png.rows.resize(size_t(png.height) * (1 + 4 * size_t(png.width)));
            // Goes in as the room available and comes back as the bytes written: uncompress fails
            // on too much data, and the comparison after it catches too little.
            uLongf size = uLongf(png.rows.size());
            if (uncompress(reinterpret_cast<Bytef*>(png.rows.data()), &size,
                           reinterpret_cast<const Bytef*>(deflated.data()), uLong(deflated.size())) != Z_OK ||
                size != png.rows.size()) {
                fault = "the IDAT data does not inflate to the rows";
                png.header.clear();
            }
            return png;
        }
    }
    fault = "no IEND";
    png.header.clear();
    return png;
}

TEST(ToolIcon, EachPngIsTheWindowsIconEnlargedByPixelRepetition)
{
    TempWorkDir dir;
    uint32_t shown[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE];
    window_icon_pixels(shown);
    for (const int size : {32, 48, 64, 128, 256}) {
        SCOPED_TRACE("size " + std::to_string(size));
        ASSERT_EQ(run("icon --png " + std::to_string(size) + " icon.png"), 0) << read_file("err.txt");
        std::string fault;
        const PngIcon png = png_read(read_file("icon.png"), fault);
        ASSERT_FALSE(png.header.empty()) << fault;
        ASSERT_EQ(png.width, uint32_t(size));
        ASSERT_EQ(png.height, uint32_t(size));
        // The five bytes after width and height. The length is given because the string holds zero
        // bytes, which would otherwise end it.
        EXPECT_EQ(png.header.substr(8), std::string("\x08\x06\x00\x00\x00", 5))
            << "8-bit RGBA, deflate, no interlace";
        const size_t stride = 1 + 4 * size_t(size);
        for (int y = 0; y < size; ++y) {
            ASSERT_EQ(png.rows[size_t(y) * stride], 0) << "row " << y << " unfiltered";
            for (int x = 0; x < size; ++x) {
                const size_t at = size_t(y) * stride + 1 + 4 * size_t(x);
                // The file stores red, green, blue, alpha; they are put together as alpha, red,
                // green, blue to compare with the window's pixels.
                const uint32_t pixel = uint32_t(uint8_t(png.rows[at + 3])) << 24 | uint32_t(uint8_t(png.rows[at])) << 16 |
                                       uint32_t(uint8_t(png.rows[at + 1])) << 8 | uint8_t(png.rows[at + 2]);
                // Multiplied before dividing, so sizes that are no whole multiple of the icon's
                // work too. At twice the icon's size, x 6 and x 7 both show column 3.
                const int icon_x = x * WINDOW_ICON_SIZE / size, icon_y = y * WINDOW_ICON_SIZE / size;
                ASSERT_EQ(pixel, shown[icon_y * WINDOW_ICON_SIZE + icon_x]) << "x " << x << " y " << y;
            }
        }
    }
}

TEST(ToolIcon, RefusesSizesItCannotEnlargeTo)
{
    TempWorkDir dir;
    // Too small, too large, a number with a letter after it, no output name, and an empty size.
    for (const char* arguments : {"--png 16 icon.png", "--png 1025 icon.png", "--png 48x icon.png", "--png 48",
                                  "--png '' icon.png"})
        EXPECT_EQ(run(std::string("icon ") + arguments), 2) << arguments;
    EXPECT_FALSE(std::filesystem::exists("icon.png"));
}

TEST(ToolMenu, EachLineIsAMenuRowThatOpensItsPage)
{
    TempWorkDir dir;
    ASSERT_EQ(run("menu"), 0) << read_file("err.txt");
    std::istringstream lines(read_file("out.txt"));
    int32_t top = 0, height = 0, page = 0, row = 0;
    // Ends at the first line that is not three numbers; the row count after the loop shows whether
    // that came too early.
    while (lines >> top >> height >> page) {
        // The pixel above a row belongs to the row before it, so the rows meet without a gap, and
        // above the first row the answer must be -1.
        EXPECT_EQ(menu_row_at(top - 1), row - 1) << "line " << row;
        for (int32_t y = top; y < top + height; ++y)
            EXPECT_EQ(menu_row_at(y), row) << "line " << row << ", y " << y;
        // Stops before a surplus line would index past the end of MENU_PAGES.
        ASSERT_LT(row, MENU_ROW_COUNT);
        EXPECT_EQ(page, MENU_PAGES[row]);
        ++row;
    }
    EXPECT_EQ(row, MENU_ROW_COUNT);
    EXPECT_EQ(run("menu extra"), 2);
}

}  // namespace
