// The pages: the fixed page table (background and page picture, draw mode, menu),
// the page switch that shows the loading band and loads a page's pictures, and the
// cover's menu rows. Called by start-up and by the main loop's event handling.
#pragma once
#include <cstdint>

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

constexpr int32_t default_page = 5;
constexpr int32_t menu_top = 2;
constexpr int32_t menu_row_height = 18;
constexpr int32_t menu_first_row = 6;
// Page opened by each menu row, from the top.
constexpr int32_t MENU_PAGES[] = {3, 0, 1, 2, 4};

// The loading band's rectangle on the screen.
constexpr int32_t LOADING_X = 0;
constexpr int32_t LOADING_Y = 130;
constexpr int32_t LOADING_WIDTH = 640;
constexpr int32_t LOADING_HEIGHT = 40;

// Folder the pictures are read from: "data" for the program; the shot tool points it
// elsewhere.
extern const char* g_page_folder;

// Writes folder/name into out (a buffer of `size` bytes), cut short if it does not fit.
void page_path(const char* name, char* out, int32_t size);

// The loading screen: the whole screen cleared to black, the loading picture blitted
// into its band, and the screen presented when the device is started.
void page_show_loading();

// Pages outside 0 ... 5 are ignored.
void switch_page(int32_t page);
void menu_choice(int32_t y);
