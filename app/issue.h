// The issue an engine shows: its title, its pages (background and page picture, draw mode,
// the cover with the menu), the page each menu row opens and the tracks played in turn, as
// one plain record. The builder writes it into the data folder as a small text file, the
// compiled manifest; start-up and the tools read it back, or take today's fixed table.
#pragma once
#include <cstdint>

constexpr int32_t ISSUE_MAX_MENU_ROWS = 9;                     // keys 1 to 9 open the rows
constexpr int32_t ISSUE_MAX_PAGES = ISSUE_MAX_MENU_ROWS + 1;  // the cover and its rows' pages
constexpr int32_t ISSUE_MAX_TRACKS = 8;
constexpr int32_t ISSUE_NAME_SIZE = 32;   // a data file's name of 1 to 31 bytes, and its zero
constexpr int32_t ISSUE_TITLE_SIZE = 64;  // a title of 1 to 63 bytes, and its zero
constexpr int32_t ISSUE_FILE_MAX = 4096;  // a longer compiled manifest is refused unread

// The compiled manifest's name in the data folder.
constexpr const char* ISSUE_FILE = "issue.dat";
// The pictures every issue's data folder holds beside its pages and backgrounds, which
// start-up loads by these names: the loading band, the two water height pictures (the
// first drawn above the second) and the font grid.
constexpr const char* ISSUE_LOADING_PICTURE = "loading.jpg";
constexpr const char* ISSUE_WATER_PICTURES[2] = {"water.jpg", "water2.jpg"};
constexpr const char* ISSUE_FONT_PICTURE = "font.jpg";

struct IssuePage {
    char background[ISSUE_NAME_SIZE];  // IMAGE_SCREEN, a name inside the data folder
    char page[ISSUE_NAME_SIZE];        // IMAGE_GREY
    int32_t water_mode;                // 1 over the water, 0 over the wrapping background
    int32_t menu_active;               // 1 on the cover alone
};

struct Issue {
    char title[ISSUE_TITLE_SIZE];  // the window's title, 8-bit (Windows-1251) text
    int32_t page_count;            // 2 ... ISSUE_MAX_PAGES
    IssuePage pages[ISSUE_MAX_PAGES];
    int32_t cover;                 // the page start-up opens and Escape goes back to
    int32_t menu_count;            // page_count - 1: every page but the cover has its row
    int32_t menu_pages[ISSUE_MAX_MENU_ROWS];  // the page each menu row opens, from the top
    int32_t track_count;           // 1 ... ISSUE_MAX_TRACKS
    char tracks[ISSUE_MAX_TRACKS][ISSUE_NAME_SIZE];  // names inside the data folder, in play order
};

enum IssueStatus {
    ISSUE_READ,     // the data folder's compiled manifest
    ISSUE_MISSING,  // no compiled manifest: the fixed table
    ISSUE_DAMAGED,  // a compiled manifest that cannot be read: the fixed table and a reason
};

// Today's fixed table (app/pages.h), the title of the window and the two tracks.
void issue_fixed(Issue* out);

// The issue of the data folder `data_dir`: its compiled manifest, or the fixed table when
// it has none or a damaged one. For a damaged one `reason` receives one line naming the
// file, the line and the fault, for standard error.
IssueStatus issue_load(const char* data_dir, Issue* out, char* reason, int32_t reason_size);
// The same for the `size` bytes of a compiled manifest at hand; `path` names it in the
// reason. Never ISSUE_MISSING.
IssueStatus issue_parse(const char* text, int32_t size, const char* path, Issue* out, char* reason,
                        int32_t reason_size);

// The compiled manifest of `issue` into `out`: its length, or -1 when the record breaks a
// bound that issue_parse checks or the text does not fit `size` bytes.
int32_t issue_format(const Issue& issue, char* out, int32_t size);

// A name the manifest may give a data file: 1 to 31 letters, digits, '.', '_' and '-',
// not starting with '.': it stays inside the data folder on every system.
bool issue_name_valid(const char* name);
