// The font picture: one glyph per cell of a square grid, character codes in reading order,
// bright ink on black, every glyph kept clear of its cell's last column and last row.
#pragma once
#include "config.h"
#include "page.h"

#include <string>
#include <vector>

void font_grid_build(const std::vector<ConfigLine>& lines, const PageLayout& layout, const std::string& out_dir);
