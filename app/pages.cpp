/*
 * Maps clicks, digit keys and steps to a page number and hands it to switch_page, which puts up
 * the loading screen, resets the scroll and fills g_show with that page's pictures. The page and
 * menu tables are read from g_issue, so pages_take_issue has to run before the first switch.
 * Stepping starts from page_current, which switch_page alone sets.
 */
#include "app/pages.h"

#include <cstdio>

#include "app/frame.h"
#include "app/frame_columns.h"
#include "app/show.h"
#include "app/show_fit.h"
#include "core/file.h"
#include "core/mem.h"
#include "image/jpeg.h"

Issue g_issue = [] {
    Issue fixed;
    issue_fixed(&fixed);
    return fixed;
}();
void (*g_page_load_failed)(const char* path) = nullptr;

void pages_take_issue()
{
    char reason[512];
    if (issue_load(g_data_folder, &g_issue, reason, sizeof reason) == ISSUE_DAMAGED)
        std::fprintf(stderr, "%s\n", reason);
}

void page_show_loading()
{
    frame_forget();
    if (g_device.screen)
        mem_fill(g_device.screen, uint32_t(g_device.screen_width) * uint32_t(g_device.screen_height) * 4u, 0);
    if (g_show.loading)
        image_blit(LOADING_X, LOADING_Y, LOADING_WIDTH, LOADING_HEIGHT, g_show.loading, &g_device, 0);
    if (g_device.started)
        device_present(&g_device);
}

Image* page_load(const char* name, int mode)
{
    char path[4096];
    file_data_path(name, path, sizeof path);
    Image* image = image_load(path, mode);
    // Told before another picture is decoded, because page_load_reason reads the shared
    // g_jpeg.error, which the next decode can change.
    if (!image && g_page_load_failed)
        g_page_load_failed(path);
    return image;
}

// A picture the decoder took can only have failed for the memory to hold it.
const char* page_load_reason()
{
    return jpeg_error_text(g_jpeg.error == JPEG_OK ? JPEG_ERROR_MEMORY : g_jpeg.error);
}

// The page switch_page showed last, which Right and Left step from; none before the
// first, which counts as the cover.
static int32_t page_current = -1;

void switch_page(int32_t page)
{
    if (page < 0 || page >= g_issue.page_count)
        return;
    page_current = page;
    page_show_loading();
    g_show.scroll = 0;
    // key_velocity is left as it is, so a scroll key still held goes on moving the new page.
    g_show.velocity = 0;
    page_load_pictures(page);
}

void page_load_pictures(int32_t page)
{
    const IssuePage& entry = g_issue.pages[page];
    frame_forget();
    // The old pictures are released before the new ones load, so memory need not hold both pages
    // at once.
    show_release(g_show.background);
    show_release(g_show.water_columns);
    show_release(g_show.page);
    g_show.background = page_load(entry.background, IMAGE_SCREEN);
    g_show.page = page_load(entry.page, IMAGE_GREY);
    g_show.water_mode = entry.water_mode;
    g_show.menu_active = entry.menu_active;
    show_fit_background(g_show.background, g_show.water_mode);
    frame_columns_for_page(g_show, g_device.screen_width, g_device.screen_height);
    show_fit_page(g_show.page);
}

int32_t page_shown() { return page_current < 0 ? g_issue.cover : page_current; }

void menu_choice(int32_t y)
{
    if (g_show.menu_active == 0)
        return;
    const int32_t row = menu_row_at(y, g_issue.menu_count);
    if (row >= 0)
        switch_page(g_issue.menu_pages[row]);
}

void menu_key(int32_t key)
{
    if (g_show.menu_active == 0)
        return;
    const int32_t row = menu_row_of_key(key, g_issue.menu_count);
    if (row >= 0)
        switch_page(g_issue.menu_pages[row]);
}

void page_step(int32_t step)
{
    const int32_t places = g_issue.menu_count + 1;  // the cover, then each row
    // A page that no menu row opens stays at place 0 and steps as the cover does.
    int32_t place = 0;
    for (int32_t row = 0; row < g_issue.menu_count; ++row)
        if (g_issue.menu_pages[row] == page_current)
            place = row + 1;
    // The remainder of a negative number is negative, hence the second addition: with five rows,
    // Left from the cover gives (-1 % 6 + 6) % 6 = 5, the last row.
    const int32_t next = ((place + step) % places + places) % places;
    switch_page(next == 0 ? g_issue.cover : g_issue.menu_pages[next - 1]);
}
