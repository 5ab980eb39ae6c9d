// The manifest's reader; see manifest.h. Its lines, in any order:
//   title "TEXT"                                  the window's title, once
//   cover SOURCE PICTURE BACKGROUND on|off        the cover, once: the menu is drawn on it
//   page SOURCE PICTURE BACKGROUND on|off "LABEL" 1 to 9, from the menu's top row down
//   track SCORE.txt | track RECORDING              1 to 8, played in turn from the first
//   order SOURCE ...                              the pages' numbers from 0, each page once;
//                                                 without it the menu's order, the cover last
#include "manifest.h"

#include <map>

#include "app/issue.h"

namespace {

// A line's fault: its file and number and the reason.
[[noreturn]] void manifest_fail(const ConfigLine& line, const std::string& reason)
{
    config_fail(line.file, line.number, reason);
}

bool manifest_water(const ConfigLine& line, size_t index)
{
    const std::string& word = config_word(line, index);
    if (word != "on" && word != "off")
        manifest_fail(line, "the water is 'on' or 'off', not '" + word + "'");
    return word == "on";
}

ManifestPage manifest_page(const ConfigLine& line, bool cover)
{
    const size_t words = cover ? 5 : 6;
    if (line.words.size() != words)
        manifest_fail(line, cover ? "a cover line is: cover SOURCE PICTURE BACKGROUND on|off"
                                  : "a page line is: page SOURCE PICTURE BACKGROUND on|off \"LABEL\"");
    ManifestPage page{line, line.words[1], line.words[2], line.words[3], manifest_water(line, 4), ""};
    if (!cover) {
        page.label = line.words[5];
        if (page.label.empty())
            manifest_fail(line, "a menu label needs a text");
    }
    return page;
}

// Each page once, in the order the `order` line names them.
std::vector<int> manifest_order(const ConfigLine& line, const std::vector<ManifestPage>& listed)
{
    std::vector<int> order;
    std::vector<bool> named(listed.size(), false);
    for (size_t w = 1; w < line.words.size(); w++) {
        size_t found = 0;
        while (found < listed.size() && listed[found].source != line.words[w])
            found++;
        if (found == listed.size())
            manifest_fail(line, "'" + line.words[w] + "' is not one of the pages");
        if (named[found])
            manifest_fail(line, "'" + line.words[w] + "' is named twice");
        named[found] = true;
        order.push_back(static_cast<int>(found));
    }
    for (size_t i = 0; i < listed.size(); i++)
        if (!named[i])
            manifest_fail(line, "the order leaves out '" + listed[i].source + "'");
    return order;
}

}  // namespace

Manifest manifest_read(const std::string& path)
{
    const std::vector<ConfigLine> lines = config_read(path);
    const ConfigLine* title = nullptr;
    const ConfigLine* cover = nullptr;
    const ConfigLine* order = nullptr;
    std::vector<ManifestPage> menu;  // the menu's pages, then the cover
    std::vector<ConfigLine> tracks;
    auto once = [](const ConfigLine*& seen, const ConfigLine& line) {
        if (seen)
            manifest_fail(line, "a second '" + line.words[0] + "' line; the first is line " +
                                    std::to_string(seen->number));
        seen = &line;
    };
    for (const ConfigLine& line : lines) {
        const std::string& key = line.words[0];
        if (!line.section.empty())
            manifest_fail(line, "the manifest has no sections, but this line is in [" + line.section + "]");
        if (key == "title") {
            once(title, line);
            if (line.words.size() != 2 || line.words[1].empty())
                manifest_fail(line, "a title line is: title \"TEXT\"");
        } else if (key == "cover") {
            once(cover, line);
        } else if (key == "page") {
            if (static_cast<int>(menu.size()) == ISSUE_MAX_MENU_ROWS)
                manifest_fail(line, "a page more than the cover's menu holds: it has " +
                                        std::to_string(ISSUE_MAX_MENU_ROWS) + " rows");
            menu.push_back(manifest_page(line, false));
        } else if (key == "track") {
            if (static_cast<int>(tracks.size()) == ISSUE_MAX_TRACKS)
                manifest_fail(line, "a track more than an issue plays: " + std::to_string(ISSUE_MAX_TRACKS));
            if (line.words.size() != 2)
                manifest_fail(line, "a track line is: track SCORE.txt (a score of scores/) or track FILE (a "
                                    "recording of the issue's folder)");
            tracks.push_back(line);
        } else if (key == "order") {
            once(order, line);
        } else {
            manifest_fail(line, "unknown entry '" + key + "': the entries are title, cover, page, track and order");
        }
    }
    if (!title)
        content_fail(path + ": the manifest has no title line");
    if (!cover)
        content_fail(path + ": the manifest has no cover line");
    if (menu.empty())
        content_fail(path + ": the manifest has no page line: the cover's menu needs one at least");
    if (tracks.empty())
        content_fail(path + ": the manifest has no track line");
    menu.push_back(manifest_page(*cover, true));

    // A page is named by its source in the order line, and a score plays once in turn.
    std::map<std::string, const ConfigLine*> sources, scores;
    auto unique = [](std::map<std::string, const ConfigLine*>& seen, const std::string& name, const ConfigLine& line) {
        auto [at, fresh] = seen.emplace(name, &line);
        if (!fresh)
            manifest_fail(line, "'" + name + "' is listed on line " + std::to_string(at->second->number) + " too");
    };
    for (const ManifestPage& page : menu)
        unique(sources, page.source, page.line);
    for (const ConfigLine& track : tracks)
        unique(scores, track.words[1], track);

    Manifest manifest;
    manifest.title = *title;
    manifest.tracks = tracks;
    std::vector<int> numbers;  // the listed page of each number
    if (order) {
        numbers = manifest_order(*order, menu);
    } else {
        for (size_t i = 0; i < menu.size(); i++)
            numbers.push_back(static_cast<int>(i));
    }
    std::vector<int> number_of(menu.size());
    for (size_t number = 0; number < numbers.size(); number++) {
        manifest.pages.push_back(menu[static_cast<size_t>(numbers[number])]);
        number_of[static_cast<size_t>(numbers[number])] = static_cast<int>(number);
    }
    manifest.cover = number_of.back();
    for (size_t row = 0; row + 1 < menu.size(); row++)
        manifest.menu.push_back(number_of[row]);
    return manifest;
}
