// An issue's data folder from its sources (issue.txt, layout.txt, backgrounds.txt, pages/,
// scores/, and the author's pictures and recordings they name): every source read and
// checked first, then the tracks played while the pictures are drawn. Called by `ombrel
// build`, which writes the compiled manifest and the list of the sources read, and by
// `ombrel preview`, which rebuilds the parts a change touches; a fault in a source stops
// the build with its file, line and reason.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "app/issue.h"
#include "text_out.h"

struct ContentBuild {
    Issue issue;                      // the record of the compiled manifest
    std::vector<std::string> inputs;  // every file the build read
    IssueText text;                   // the pages' text, as the data folder's text.json holds it
};

// The parts of the data folder a build writes: all of them by default, as `ombrel build`
// makes it. Whatever the parts, every source is read and checked and the compiled
// manifest's record is whole. A part left out is still written when the folder `kept`
// (the last build's) lacks its file, so that a page or a track the manifest newly names
// is there.
struct ContentSelection {
    bool scenery = true;           // the backgrounds, the water, the loading band, the font grid
    bool every_page = true;        // false: the pages whose source (a file of pages/) is in `pages`
    std::set<std::string> pages;
    bool every_track = true;       // false: the tracks whose score (a file of scores/) is in `scores`
    std::set<std::string> scores;
    std::string kept;              // empty: no last build, every part is written
};

ContentBuild content_build(const std::string& source_dir, const std::string& out_dir,
                           const ContentSelection& parts = {});
