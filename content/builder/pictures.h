// The pictures: its pages (the cover with its menu's labels), the backgrounds its
// pages name, the water height pictures, the loading band and the font grid. Called by
// content_build once the sources are read and checked; it keeps the page pictures with
// their blocks for the pages' text.
#pragma once
#include "config.h"
#include "manifest.h"
#include "page.h"

#include <set>
#include <string>
#include <vector>

// layout_lines and scenery_lines: the lines of layout.txt and backgrounds.txt; the pages' sources are
// read from source_dir/pages. `only`, when given, names the data files to draw (a preview's
// rebuild of what a change touches); the others are left out. Gives the page pictures drawn,
// in the order of the pages' numbers, and the author's pictures it read, files of source_dir.
struct PicturesBuilt {
    std::vector<PagePicture> pages;
    bool every_page = false;  // every page was drawn: `pages` holds them all
    std::vector<std::string> read;
};
PicturesBuilt pictures_build(const std::string& source_dir, const Manifest& manifest,
                             const std::vector<ConfigLine>& layout_lines,
                             const std::vector<ConfigLine>& scenery_lines, const std::string& out_dir,
                             const std::set<std::string>* only = nullptr);
