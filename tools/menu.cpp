// `ombrel menu [--data DIR]`: the cover's menu rows, one line each from the top: the first
// client-area row, the row height and the page it opens. Scripts that click the menu read
// them here. With --data, the rows of the issue whose data folder is DIR, as the engine
// takes them from its compiled manifest (the fixed table when it has none); exit 1 with
// the reason for a damaged one.
#include <cstdio>
#include <cstring>

#include "app/issue.h"
#include "app/pages.h"
#include "tools/commands.h"

int tool_menu(int argc, char** argv)
{
    Issue issue;
    if (argc == 0) {
        issue_fixed(&issue);
    } else if (std::strcmp(argv[0], "--data") != 0) {
        return tool_refuse("menu", "unexpected argument", argv[0]);
    } else if (argc == 1) {
        return tool_refuse("menu", "missing DIR after", argv[0]);
    } else if (argc > 2) {
        return tool_refuse("menu", "unexpected argument", argv[2]);
    } else {
        char reason[512];
        if (issue_load(argv[1], &issue, reason, sizeof reason) == ISSUE_DAMAGED) {
            std::fprintf(stderr, "ombrel menu: %s\n", reason);
            return 1;
        }
    }
    for (int32_t row = 0; row < issue.menu_count; ++row)
        std::printf("%d %d %d\n", menu_row_top(row), MENU_ROW_HEIGHT, issue.menu_pages[row]);
    return 0;
}
