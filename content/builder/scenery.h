// The procedural pictures: water height pictures, page backgrounds and the loading band,
// each from one [section] of backgrounds.txt; and the backgrounds of an author's own
// picture, a section with a `picture` line.
#pragma once
#include "config.h"
#include "page.h"

#include <string>
#include <vector>

void scenery_water(const std::vector<ConfigLine>& lines, const std::string& section, const std::string& out_dir);
// The background of `section`; gives the author's picture it read (a file of source_dir),
// none for a procedural one.
std::vector<std::string> scenery_background(const std::vector<ConfigLine>& lines, const std::string& section,
                                            const std::string& source_dir, const std::string& out_dir);
void scenery_loading(const std::vector<ConfigLine>& lines, const PageLayout& layout, const std::string& out_dir);
