// An issue's data folder from its sources (issue.txt, layout.txt, backgrounds.txt, pages/,
// scores/, and the author's pictures and recordings they name): every source read and
// checked first, then the tracks played while the pictures are drawn. Called by `ombrel build`, which writes the compiled manifest and the list of
// the sources read; a fault in a source stops the build with its file, line and reason.
#pragma once
#include <string>
#include <vector>

#include "app/issue.h"
#include "text_out.h"

struct ContentBuild {
    Issue issue;                      // the record of the compiled manifest
    std::vector<std::string> inputs;  // every file the build read
    IssueText text;                   // the pages' text, as the data folder's text.json holds it
};

ContentBuild content_build(const std::string& source_dir, const std::string& out_dir);
