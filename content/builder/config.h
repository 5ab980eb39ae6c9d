// Reader of the content's small text sources: one entry a line, words split by blanks,
// "quoted text" kept as one word, '#' to the end of the line a comment, [name] opens a
// section. Any fault in a source stops the build with the file, the line and the reason.
#pragma once
#include <string>
#include <vector>

struct ConfigLine {
    std::string file;
    int number;                      // line number in the file, from 1
    std::string section;             // the last [name] above the line, or empty
    std::vector<std::string> words;  // at least one word
};

std::vector<ConfigLine> config_read(const std::string& path);
std::vector<std::string> config_split(const std::string& text, const std::string& file, int number);

// Word i of the line as a number, a whole number, or a colour "#rrggbb"; fail otherwise.
double config_number(const ConfigLine& line, size_t index);
int config_int(const ConfigLine& line, size_t index);
void config_colour(const ConfigLine& line, size_t index, float rgb[3]);
const std::string& config_word(const ConfigLine& line, size_t index);

// The lines of one section whose first word is key.
std::vector<const ConfigLine*> config_find(const std::vector<ConfigLine>& lines, const std::string& section,
                                           const std::string& key);
const ConfigLine& config_one(const std::vector<ConfigLine>& lines, const std::string& section, const std::string& key);

[[noreturn]] void config_fail(const std::string& file, int number, const std::string& reason);
[[noreturn]] void content_fail(const std::string& reason);
