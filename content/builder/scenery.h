// The procedural pictures: water height pictures, page backgrounds and the loading band,
// each from one [section] of backgrounds.txt.
#pragma once
#include "config.h"
#include "page.h"

#include <string>
#include <vector>

void scenery_water(const std::vector<ConfigLine>& lines, const std::string& section, const std::string& out_dir);
void scenery_background(const std::vector<ConfigLine>& lines, const std::string& section, const std::string& out_dir);
void scenery_loading(const std::vector<ConfigLine>& lines, const PageLayout& layout, const std::string& out_dir);
