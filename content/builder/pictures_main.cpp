// content_pictures SOURCE_DIR OUT_DIR: builds every picture of the presentation from the
// sources in SOURCE_DIR (layout.txt, backgrounds.txt, pages/) into OUT_DIR.
#include "config.h"
#include "font_grid.h"
#include "jpeg_out.h"
#include "page.h"
#include "scenery.h"

#include <cstdio>
#include <filesystem>

// Builds the pictures from the command line, without a manifest: it reads the layout and scenery
// lines, then works through the pages, the font grid, the loading band, the water pictures and the
// backgrounds. The page layout is made once and shared by the pages, the grid and the loading
// band. Wrong usage returns 2.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: content_pictures SOURCE_DIR OUT_DIR\n");
        return 2;
    }
    std::string source = argv[1];
    std::string out = argv[2];
    std::error_code error;
    std::filesystem::create_directories(out, error);
    // A folder that already exists is no error here; the build stops only when the folder cannot
    // be made.
    if (error)
        content_fail("cannot make " + out);

    std::vector<ConfigLine> layout_lines = config_read(source + "/layout.txt");
    std::vector<ConfigLine> scenery_lines = config_read(source + "/backgrounds.txt");
    PageLayout layout = page_layout(layout_lines);
    // One quality from the layout's page section serves all the page pictures.
    int quality = config_int(config_one(layout_lines, "page", "quality"), 1);

    for (const ConfigLine* line : config_find(layout_lines, "pages", "page")) {
        PagePicture page = page_build(layout, source + "/pages/" + config_word(*line, 1));
        jpeg_out_grey(out + "/" + config_word(*line, 2), page.width, page.height, page.grey, quality);
    }
    font_grid_build(layout_lines, layout, out);
    scenery_loading(scenery_lines, layout, out);
    for (const ConfigLine* line : config_find(scenery_lines, "", "water"))
        scenery_water(scenery_lines, config_word(*line, 1), out);
    for (const ConfigLine* line : config_find(scenery_lines, "", "background"))
        scenery_background(scenery_lines, config_word(*line, 1), out);
    return 0;
}
