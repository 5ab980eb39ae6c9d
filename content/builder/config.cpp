// Line-oriented reader of the content sources; see config.h.
#include "config.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

void content_fail(const std::string& reason)
{
    std::fprintf(stderr, "ombrel build: %s\n", reason.c_str());
    std::exit(1);
}

void config_fail(const std::string& file, int number, const std::string& reason)
{
    content_fail(file + ":" + std::to_string(number) + ": " + reason);
}

std::vector<std::string> config_split(const std::string& text, const std::string& file, int number)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
        } else if (c == '#' && (i + 1 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])))) {
            break;  // a comment; "#1a2b3c" is a colour word
        } else if (c == '"') {
            size_t end = text.find('"', i + 1);
            if (end == std::string::npos)
                config_fail(file, number, "unterminated quote");
            words.push_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = text.find_first_of(" \t\r", i);
            if (end == std::string::npos)
                end = text.size();
            words.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

std::vector<ConfigLine> config_read(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        content_fail("cannot open " + path);
    std::vector<ConfigLine> lines;
    std::string section;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        number++;
        std::vector<std::string> words = config_split(text, path, number);
        if (words.empty())
            continue;
        if (words[0].size() > 2 && words[0].front() == '[' && words[0].back() == ']') {
            section = words[0].substr(1, words[0].size() - 2);
            continue;
        }
        lines.push_back({path, number, section, words});
    }
    return lines;
}

const std::string& config_word(const ConfigLine& line, size_t index)
{
    if (index >= line.words.size())
        config_fail(line.file, line.number, "'" + line.words[0] + "' needs more values");
    return line.words[index];
}

double config_number(const ConfigLine& line, size_t index)
{
    const std::string& word = config_word(line, index);
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0')
        config_fail(line.file, line.number, "'" + word + "' is not a number");
    return value;
}

int config_int(const ConfigLine& line, size_t index)
{
    double value = config_number(line, index);
    if (value != static_cast<int>(value))
        config_fail(line.file, line.number, "'" + line.words[index] + "' is not a whole number");
    return static_cast<int>(value);
}

void config_colour(const ConfigLine& line, size_t index, float rgb[3])
{
    const std::string& word = config_word(line, index);
    if (word.size() != 7 || word[0] != '#')
        config_fail(line.file, line.number, "'" + word + "' is not a colour #rrggbb");
    for (int c = 0; c < 3; c++) {
        char* end = nullptr;
        std::string pair = word.substr(1 + 2 * c, 2);
        long value = std::strtol(pair.c_str(), &end, 16);
        if (*end != '\0')
            config_fail(line.file, line.number, "'" + word + "' is not a colour #rrggbb");
        rgb[c] = static_cast<float>(value);
    }
}

std::vector<const ConfigLine*> config_find(const std::vector<ConfigLine>& lines, const std::string& section,
                                           const std::string& key)
{
    std::vector<const ConfigLine*> found;
    for (const ConfigLine& line : lines)
        if (line.section == section && line.words[0] == key)
            found.push_back(&line);
    return found;
}

const ConfigLine& config_one(const std::vector<ConfigLine>& lines, const std::string& section, const std::string& key)
{
    std::vector<const ConfigLine*> found = config_find(lines, section, key);
    if (found.size() != 1)
        content_fail("[" + section + "] needs exactly one '" + key + "' line");
    return *found[0];
}
