// Page pictures from their text sources: headings, wrapped paragraphs, bullets, code lines,
// drawn figures, an author's pictures, centred lines at fixed rows and the cover's menu, set
// on a grey canvas, with the blocks of text they hold and the rows each covers
// (data/text.json and the text edition are made from them). Called by pictures_build.
#pragma once
#include "config.h"
#include "text.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PageStyle {
    FontFace font;
    int line_height = 0;
    float tone = 0;
};

struct PageLayout {
    int width = 0;
    int min_height = 0;
    int height_step = 0;   // page heights are rounded up to a multiple of this
    int margin = 0;        // the text column runs from margin to width - margin
    int top = 0;
    int bottom = 0;
    int paragraph_gap = 0;
    int bullet_indent = 0;
    int panel_x0 = 0, panel_x1 = 0;
    float panel_tone = 0, panel_soft = 0;
    float halo_tone = 0, halo_radius = 0;
    float line_tone = 0, line_width = 0;
    float box_tone = 0;
    int menu_margin = 0;   // free rows kept above and below a menu label, halo included
    std::map<std::string, PageStyle> styles;
};

PageLayout page_layout(const std::vector<ConfigLine>& layout);

// The kinds of block a page is read in, and their names in data/text.json.
enum class BlockKind { heading, paragraph, item, code, caption, figure, line, menu };
constexpr const char* BLOCK_KIND_NAMES[] = {"heading", "paragraph", "item", "code",
                                            "caption", "figure",    "line", "menu"};

// A block as it is drawn: its text as set (the words of a paragraph, item, heading, caption
// or @center line joined by single spaces, the lines of code by "\n", nothing for a figure)
// and the picture rows top ... bottom - 1 that its ink and the ink's halo touch.
struct PageBlock {
    BlockKind kind = BlockKind::paragraph;
    int level = 0;    // a heading's: 1 for "#", 2 for "##"
    std::string text;
    int target = 0;   // a menu row's: the number of the page it opens
    int top = 0;
    int bottom = 0;
};

struct PagePicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> grey;
    std::vector<std::string> pictures;  // the author's picture files its @picture lines read
    std::vector<PageBlock> blocks;      // in reading order
};

// A label of the cover's menu, the page its row opens and the manifest line it is written on.
struct PageLabel {
    std::string text;
    int target = 0;
    std::string file;
    int number = 0;
};

// The page picture of the source at source_path, whose @picture lines name files of
// picture_dir (the issue's folder); `menu` holds the cover's labels, from the top row, which
// its @menu line draws, and is null for every other page.
PagePicture page_build(const PageLayout& layout, const std::string& source_path, const std::string& picture_dir,
                       const std::vector<PageLabel>* menu = nullptr);
