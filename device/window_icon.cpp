#include "device/window_icon.h"

namespace {

// One character a pixel: a colour of the palette below as a hex digit, or '.' where the
// icon is clear.
constexpr const char* ICON_ROWS[WINDOW_ICON_SIZE] = {
    "............11111111............",
    "..........119999999911..........",
    "........11BB99999999BB11........",
    ".......1BBBB99999999BBBB1.......",
    ".....11BBBBBB999999BBBBBB11.....",
    ".....1BBBBBBB999999BBBBBBB1.....",
    "....1BBBBBBBB999999BBBBBBBB1....",
    "...199BBBBBBBB9999BBBBBBBB991...",
    "...19999BBBBBB9999BBBBBB99991...",
    "..1999999BBBBB9999BBBBB9999991..",
    "..19999999BBBBB99BBBBB99999991..",
    "..1999999999BBB99BBB9999999991..",
    "..19999999999BB99BB99999999991..",
    "..19...9999...9BB9...9999...91..",
    "................................",
    "...............88...............",
    "...............88...............",
    "...............88...............",
    "...............88...............",
    "...............88...............",
    "...............88...............",
    "...............88...............",
    "...............88...............",
    "...............88...............",
    "...........88..88...............",
    "...........88..88...............",
    "............8888................",
    ".....EEE.....EEE.....EEE.....EEE",
    "EE.EEE.EEE.EEE.EEE.EEE.EEE.EEE.E",
    ".EEE.CCC.EEE.CCC.EEE.CCC.EEE.CCC",
    "C...CCCCC...CCCCC...CCCCC...CCCC",
    "CCCCC...CCCCC...CCCCC...CCCCC...",
};

// The classic 4-bit palette, 0xRRGGBB.
constexpr uint32_t ICON_PALETTE[WINDOW_ICON_COLOURS] = {
    0x000000,
    0x800000,
    0x008000,
    0x808000,
    0x000080,
    0x800080,
    0x008080,
    0xC0C0C0,
    0x808080,
    0xFF0000,
    0x00FF00,
    0xFFFF00,
    0x0000FF,
    0xFF00FF,
    0x00FFFF,
    0xFFFFFF,
};

}  // namespace

int window_icon_index(int x, int y)
{
    const char c = ICON_ROWS[y][x];
    if (c == '.')
        return WINDOW_ICON_CLEAR;
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

uint32_t window_icon_colour(int index) { return ICON_PALETTE[index & (WINDOW_ICON_COLOURS - 1)]; }

void window_icon_pixels(uint32_t* pixels)
{
    for (int y = 0; y < WINDOW_ICON_SIZE; ++y)
        for (int x = 0; x < WINDOW_ICON_SIZE; ++x) {
            const int index = window_icon_index(x, y);
            pixels[y * WINDOW_ICON_SIZE + x] = index == WINDOW_ICON_CLEAR ? 0 : 0xFF000000u | window_icon_colour(index);
        }
}
