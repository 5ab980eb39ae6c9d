// `ombrel icon OUT.ico`: the program's icon (device/window_icon.h) as an .ico file of one
// 32 x 32 picture of 16 colours with its transparency mask, the icon resource the Windows
// build links in.
// `ombrel icon --png SIZE OUT.png`: the same icon enlarged to SIZE x SIZE by pixel
// repetition, as an 8-bit RGBA PNG whose clear pixels have alpha 0: the menu entry's
// icons of the Debian package.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/window_icon.h"
#include "png_out.h"
#include "tools/commands.h"
#include "tools/output.h"

namespace {

constexpr int ICON_PNG_MAX_SIZE = 1024;

void icon_put16(std::string& out, uint32_t value)
{
    out.push_back(char(value & 0xFF));
    out.push_back(char(value >> 8 & 0xFF));
}

void icon_put32(std::string& out, uint32_t value)
{
    icon_put16(out, value & 0xFFFF);
    icon_put16(out, value >> 16);
}

// The picture as the icon format stores it: a BITMAPINFOHEADER whose height counts the
// colour rows and the mask rows together, the palette (blue, green, red, 0), then 4-bit
// colour rows and 1-bit mask rows (1 where clear), both from the bottom row up, each row
// a whole number of 32-bit words.
std::string icon_image()
{
    constexpr uint32_t size = WINDOW_ICON_SIZE;
    constexpr uint32_t colour_bytes = size * size / 2;
    constexpr uint32_t mask_bytes = size * size / 8;
    std::string image;
    icon_put32(image, 40);
    icon_put32(image, size);
    icon_put32(image, 2 * size);
    icon_put16(image, 1);
    icon_put16(image, 4);
    icon_put32(image, 0);
    icon_put32(image, colour_bytes + mask_bytes);
    for (int unused = 0; unused < 4; ++unused)
        icon_put32(image, 0);
    for (int index = 0; index < WINDOW_ICON_COLOURS; ++index)
        icon_put32(image, window_icon_colour(index));
    for (int y = WINDOW_ICON_SIZE - 1; y >= 0; --y)
        for (int x = 0; x < WINDOW_ICON_SIZE; x += 2) {
            const int left = window_icon_index(x, y);
            const int right = window_icon_index(x + 1, y);
            image.push_back(char((left < 0 ? 0 : left) << 4 | (right < 0 ? 0 : right)));
        }
    for (int y = WINDOW_ICON_SIZE - 1; y >= 0; --y)
        for (int x = 0; x < WINDOW_ICON_SIZE; x += 8) {
            int bits = 0;
            for (int bit = 0; bit < 8; ++bit)
                bits = bits << 1 | (window_icon_index(x + bit, y) == WINDOW_ICON_CLEAR ? 1 : 0);
            image.push_back(char(bits));
        }
    return image;
}

// The directory: type 1 (icon), one entry of 32 x 32, 16 colours, 1 plane, 4 bits, its
// image right after the 6-byte header and the 16-byte entry.
std::string icon_ico()
{
    const std::string image = icon_image();
    std::string file;
    icon_put16(file, 0);
    icon_put16(file, 1);
    icon_put16(file, 1);
    file.push_back(char(WINDOW_ICON_SIZE));
    file.push_back(char(WINDOW_ICON_SIZE));
    file.push_back(char(WINDOW_ICON_COLOURS));
    file.push_back(0);
    icon_put16(file, 1);
    icon_put16(file, 4);
    icon_put32(file, uint32_t(image.size()));
    icon_put32(file, 6 + 16);
    return file + image;
}

// The icon at `size` pixels as R, G, B, A bytes: each output pixel takes the icon pixel it
// falls in. Empty when zlib fails.
std::string icon_png(int size)
{
    uint32_t pixels[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE];
    window_icon_pixels(pixels);
    std::vector<uint8_t> rgba;
    rgba.reserve(4 * size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint32_t argb = pixels[y * WINDOW_ICON_SIZE / size * WINDOW_ICON_SIZE + x * WINDOW_ICON_SIZE / size];
            rgba.push_back(uint8_t(argb >> 16 & 0xFF));
            rgba.push_back(uint8_t(argb >> 8 & 0xFF));
            rgba.push_back(uint8_t(argb & 0xFF));
            rgba.push_back(uint8_t(argb >> 24));
        }
    return png_encode(size, size, 4, rgba.data());
}

int icon_usage()
{
    std::fprintf(stderr, "usage: ombrel icon OUT.ico\n       ombrel icon --png SIZE OUT.png   (SIZE %d to %d)\n",
                 WINDOW_ICON_SIZE, ICON_PNG_MAX_SIZE);
    return 2;
}

}  // namespace

int tool_icon(int argc, char** argv)
{
    std::string file;
    const char* path = nullptr;
    if (argc == 1) {
        file = icon_ico();
        path = argv[0];
    } else if (argc == 3 && std::string(argv[0]) == "--png") {
        char* end = nullptr;
        const long size = std::strtol(argv[1], &end, 10);
        if (*argv[1] == '\0' || *end != '\0' || size < WINDOW_ICON_SIZE || size > ICON_PNG_MAX_SIZE)
            return icon_usage();
        file = icon_png(int(size));
        path = argv[2];
        if (file.empty()) {
            std::fprintf(stderr, "ombrel icon: %s: zlib could not compress the picture\n", path);
            return 1;
        }
    } else {
        return icon_usage();
    }
    ToolOutput out;
    if (!tool_output_open(out, "icon", path, {}))
        return 1;
    const bool written = std::fwrite(file.data(), 1, file.size(), out.file) == file.size();
    return tool_output_close(out, "icon", written) ? 0 : 1;
}
