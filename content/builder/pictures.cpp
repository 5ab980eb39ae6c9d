// The pictures; see pictures.h.
#include "pictures.h"

#include "font_grid.h"
#include "jpeg_out.h"
#include "scenery.h"

// Draws the page pictures, then the backgrounds they use, the font grid, the loading band and the
// water pictures, writing them to out_dir. Pages and backgrounds are walked together in page
// order, while the files an author supplied are gathered in built.read. With `only` given, each
// output is first checked against that set by the name of the file it writes.
PicturesBuilt pictures_build(const std::string& source_dir, const Manifest& manifest,
                             const std::vector<ConfigLine>& layout_lines,
                             const std::vector<ConfigLine>& scenery_lines, const std::string& out_dir,
                             const std::set<std::string>* only)
{
    // The file a section writes is named by its `file` line.
    auto wanted = [&](const std::vector<ConfigLine>& lines, const std::string& section) {
        return !only || only->count(config_word(config_one(lines, section, "file"), 1)) != 0;
    };
    PicturesBuilt built;
    const PageLayout layout = page_layout(layout_lines);
    const int quality = config_int(config_one(layout_lines, "page", "quality"), 1);
    std::vector<PageLabel> labels;
    // Each label keeps the file and line of its page's manifest entry, so a fault in the menu can
    // be reported where the label is written.
    for (int page : manifest.menu) {
        const ConfigLine& line = manifest.pages[static_cast<size_t>(page)].line;
        labels.push_back({manifest.pages[static_cast<size_t>(page)].label, page, line.file, line.number});
    }
    std::set<std::string> backgrounds;
    for (size_t number = 0; number < manifest.pages.size(); number++) {
        const ManifestPage& page = manifest.pages[number];
        const bool cover = static_cast<int>(number) == manifest.cover;
        if (!only || only->count(page.picture)) {
            built.pages.push_back(
                page_build(layout, source_dir + "/pages/" + page.source, source_dir, cover ? &labels : nullptr));
            // This reference is used up within the turn: the next push_back may move the vector's
            // pictures.
            const PagePicture& picture = built.pages.back();
            jpeg_out_grey(out_dir + "/" + page.picture, picture.width, picture.height, picture.grey, quality);
            built.read.insert(built.read.end(), picture.pictures.begin(), picture.pictures.end());
        }
        // Pages may share a background; the insert succeeds only at its first mention, so it is
        // drawn once and its files are listed once.
        if (backgrounds.insert(page.background).second && wanted(scenery_lines, page.background)) {
            const std::vector<std::string> files = scenery_background(scenery_lines, page.background, source_dir, out_dir);
            built.read.insert(built.read.end(), files.begin(), files.end());
        }
    }
    // Pages are added at most once each, so equal counts mean that none was left out.
    built.every_page = built.pages.size() == manifest.pages.size();
    if (wanted(layout_lines, "font_grid"))
        font_grid_build(layout_lines, layout, out_dir);
    if (wanted(scenery_lines, "loading"))
        scenery_loading(scenery_lines, layout, out_dir);
    for (const ConfigLine* line : config_find(scenery_lines, "", "water"))
        if (wanted(scenery_lines, config_word(*line, 1)))
            scenery_water(scenery_lines, config_word(*line, 1), out_dir);
    return built;
}
