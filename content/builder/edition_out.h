// The text edition: the whole issue as one HTML file that reads without style sheets or
// scripts, made from the pages' text records (text_out.h). The cover and then the pages in
// the menu's order, each a section whose id is the page's name, with its headings,
// paragraphs, lists, code and captions in order and its figures as PNG pictures cut from
// the page picture. `ombrel build --edition FILE` writes it.
#pragma once
#include "text_out.h"

#include <string>

std::string edition_html(const IssueText& text);

// Text for HTML's text and quoted attributes: the markup characters as references, and
// the C0 controls that HTML refuses (all but tab and line feed) as U+FFFD.
std::string edition_escape(const std::string& text);

// Writes edition_html to path; a failure stops the build.
void edition_out(const std::string& path, const IssueText& text);
