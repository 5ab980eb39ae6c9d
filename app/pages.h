// The pages: the fixed page table (background and page picture, draw mode, menu, title,
// tracks) of a data folder without a compiled manifest, the issue shown (g_issue), the
// page switch that shows the loading band and loads a page's pictures, and the cover's
// menu rows and keys. Called by start-up and by the main loop's event handling.
#pragma once
#include <cstdint>
#include <iterator>

#include "app/issue.h"

struct Image;

struct PageEntry {
    const char* background;  // IMAGE_SCREEN, a name inside the data folder
    const char* page;        // IMAGE_GREY
    int32_t water_mode;
    int32_t menu_active;
};

constexpr int32_t PAGE_COUNT = 6;
constexpr PageEntry PAGE_TABLE[PAGE_COUNT] = {
    {"back1.jpg", "00.jpg", 1, 0},    {"back2.jpg", "01.jpg", 1, 0},   {"back3.jpg", "02.jpg", 0, 0},
    {"back4.jpg", "intro.jpg", 0, 0}, {"back5.jpg", "about.jpg", 0, 0}, {"back1.jpg", "cover.jpg", 1, 1},
};

// The page start-up opens and Escape goes back to: the cover, with the menu.
constexpr int32_t PAGE_DEFAULT = 5;
// The window's title, 8-bit (Windows-1251) text, and the tracks played in turn.
constexpr const char* PAGE_TITLE = "Wellnote #1 (2006)";
constexpr const char* PAGE_TRACKS[] = {"music1.ogg", "music2.ogg"};
constexpr int32_t MENU_TOP = 2;
constexpr int32_t MENU_ROW_HEIGHT = 18;
constexpr int32_t MENU_FIRST_ROW = 6;
// Page opened by each menu row, from the top.
constexpr int32_t MENU_PAGES[] = {3, 0, 1, 2, 4};
constexpr int32_t MENU_ROW_COUNT = int32_t(std::size(MENU_PAGES));

// The cover's menu in client-area rows: row i covers menu_row_top(i) to
// menu_row_top(i) + MENU_ROW_HEIGHT - 1 (110 to 127 for the first). The content builder
// draws the labels there and the tests and scripts click there.
constexpr int32_t menu_row_top(int32_t row) { return MENU_TOP + (MENU_FIRST_ROW + row) * MENU_ROW_HEIGHT; }
// The menu row under client row y of a menu of `rows` rows, or -1.
constexpr int32_t menu_row_at(int32_t y, int32_t rows = MENU_ROW_COUNT)
{
    const int64_t row = (int64_t(y) - MENU_TOP) / MENU_ROW_HEIGHT - MENU_FIRST_ROW;
    return row >= 0 && row < rows ? int32_t(row) : -1;
}

// On the cover the digit keys 1 to 9 open the menu rows from the top, for a reader
// without a pointer. A digit key's engine code is its character.
constexpr int32_t MENU_FIRST_KEY = '1';
constexpr int32_t menu_row_key(int32_t row) { return MENU_FIRST_KEY + row; }
// The menu row that the engine key code `key` opens, or -1; a key with Shift or Ctrl
// carries their flags and opens none.
constexpr int32_t menu_row_of_key(int32_t key, int32_t rows = MENU_ROW_COUNT)
{
    const int64_t row = int64_t(key) - MENU_FIRST_KEY;
    return row >= 0 && row < rows ? int32_t(row) : -1;
}

// The loading band's rectangle on the screen.
constexpr int32_t LOADING_X = 0;
constexpr int32_t LOADING_Y = 130;
constexpr int32_t LOADING_WIDTH = 640;
constexpr int32_t LOADING_HEIGHT = 40;

// The issue shown: the fixed table until pages_take_issue gives the data folder's.
extern Issue g_issue;
// Takes the issue of the data folder (g_data_folder): its compiled manifest, or the fixed
// table without one; a damaged one is named on standard error with its fault and the
// fixed table taken.
void pages_take_issue();

// Told the path of each picture page_load could not load, right after its decode
// failed; page_load_reason then says why. The program and the shot tool name the picture
// and the reason on standard error; the page is drawn without that layer. Null: silent.
extern void (*g_page_load_failed)(const char* path);

// The picture g_data_folder/name in the image mode (IMAGE_RGB, IMAGE_GREY, IMAGE_SCREEN); null,
// after telling g_page_load_failed, when it cannot be loaded.
Image* page_load(const char* name, int mode);
// Why the last picture page_load could not load was refused, as a short line.
const char* page_load_reason();

// The loading screen: the whole screen cleared to black, the loading picture blitted
// into its band, and the screen presented when the device is started.
void page_show_loading();

// Pages outside the issue's are ignored.
void switch_page(int32_t page);
// The page switch_page showed last; the cover before the first.
int32_t page_shown();
// The pictures and draw modes of page (one of the issue's) into g_show, without the
// loading band and leaving the scroll as it is: switch_page's loading, which a reload
// of the data folder also calls.
void page_load_pictures(int32_t page);
void menu_choice(int32_t y);
// A key pressed on the cover: a menu row's key opens that row's page.
void menu_key(int32_t key);
// Right and Left step through the pages in menu order, the cycle of the cover and its
// rows from the top: opens the page `step` (1 or -1) places after the one shown. From the
// cover Right opens the first row and Left the last; past the last row comes the cover.
void page_step(int32_t step);
