// `ombrel menu`: the cover's menu rows, one line each from the top: the first client-area
// row, the row height and the page it opens. Scripts that click the menu read them here.
#include <cstdio>

#include "app/pages.h"
#include "tools/commands.h"

int tool_menu(int argc, char**)
{
    if (argc != 0) {
        std::fprintf(stderr, "usage: ombrel menu\n");
        return 2;
    }
    for (int32_t row = 0; row < MENU_ROW_COUNT; ++row)
        std::printf("%d %d %d\n", menu_row_top(row), MENU_ROW_HEIGHT, MENU_PAGES[row]);
    return 0;
}
