// The manifest, issue.txt in its sources: the title, the cover, the pages in the
// order of the cover's menu with their labels, and the tracks played in turn. Read by
// content_build; a manifest that breaks a rule or a bound stops the build at its line.
#pragma once
#include "config.h"

#include <string>
#include <vector>

struct ManifestPage {
    ConfigLine line;         // the manifest's line for the page
    std::string source;      // a file of pages/
    std::string picture;     // the page picture's name in the data folder
    std::string background;  // a recipe of backgrounds.txt
    bool water = false;      // drawn over the water, or over its wrapping background
    std::string label;       // its menu row's label; empty for the cover
};

struct Manifest {
    ConfigLine title;                 // word 1: the window's title, UTF-8
    std::vector<ManifestPage> pages;  // in the order of their numbers, the cover among them
    int cover = 0;
    std::vector<int> menu;            // the page each menu row opens, from the top
    std::vector<ConfigLine> tracks;   // word 1: a score of scores/ (".txt") or a recording's path
};

Manifest manifest_read(const std::string& path);
