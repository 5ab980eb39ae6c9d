// The pages' text, data/text.json: the title and, the cover first and then the pages in
// the menu's order, each page's name, label, picture and size with its blocks in reading
// order and the picture rows they cover. content_build writes it into the data folder;
// the web edition reads it, and the text edition (edition_out) is made from the same records.
#pragma once
#include "page.h"

#include <string>
#include <vector>

constexpr char TEXT_FILE[] = "text.json";  // its name in the data folder
constexpr int TEXT_VERSION = 1;

struct TextPage {
    int number = 0;       // the page's number (`ombrel shot --page N`)
    std::string name;     // its source's file name without ".txt": the link name
    std::string label;    // its menu label, empty for the cover
    std::string picture;  // the page picture's name in the data folder
    PagePicture page;     // the picture's size and grey pixels, and its blocks
};

struct IssueText {
    std::string title;            // UTF-8, as the manifest writes it
    std::vector<TextPage> pages;  // the cover first, then the menu's order
};

// The page's link name: a source's file name without its ".txt".
std::string text_page_name(const std::string& source);

// A JSON string for UTF-8 text: quotes and backslash escaped, and every control
// character (C0, DEL, C1) and the line and paragraph separators U+2028 and U+2029 written
// as \uXXXX (\b, \t, \n, \f, \r in their short forms); every other character as it is.
std::string text_json_string(const std::string& utf8);

std::string text_json(const IssueText& text);

// Writes text_json to path; a failure stops the build.
void text_out(const std::string& path, const IssueText& text);

// Writes bytes to path whole (text_out, edition_out); a failure stops the build.
void text_write(const std::string& path, const std::string& bytes);
