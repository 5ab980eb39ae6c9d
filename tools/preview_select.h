// Which parts of an issue's data a change of its sources touches, for `ombrel preview`:
// each changed file widens the selection of the next build (content_build's
// ContentSelection) by what it is to the issue. Plain functions on paths, called by the
// preview's build.
#pragma once
#include <map>
#include <set>
#include <string>

#include "content/builder/content_build.h"

// The files an issue's build reads, sorted by what they are to it; every path in the
// absolute, normal form of preview_path.
struct PreviewSources {
    std::string manifest;                       // issue.txt
    std::set<std::string> look;                 // layout.txt, backgrounds.txt: every picture
    std::map<std::string, std::string> pages;   // a page's source, to its name in pages/
    std::map<std::string, std::string> scores;  // a track's score, to its name in scores/
    std::set<std::string> others;               // any other file the last build read
};

// `path` as absolute and lexically normal, the one form the sources and the changes are
// compared in.
std::string preview_path(const std::string& path);

// A selection that writes nothing the last build's data folder `kept` already holds.
ContentSelection preview_nothing(const std::string& kept);

// Widens `parts` by what a change of `path` touches: issue.txt every page (the cover's
// labels, a page's source or picture), layout.txt and backgrounds.txt every picture, a
// page's source that page, a score its track, and any other file the build read
// everything, as its use is not known here. False when `path` is none of the sources.
bool preview_select(const PreviewSources& sources, const std::string& path, ContentSelection& parts);
