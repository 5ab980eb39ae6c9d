// The issue's build; see content_build.h.
#include "content_build.h"

#include "config.h"
#include "manifest.h"
#include "music_out.h"
#include "pictures.h"
#include "recording.h"
#include "score.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iconv.h>
#include <iterator>
#include <map>
#include <set>
#include <utility>

namespace {

// The data folder's files and where each one is named: two sources that name one file
// would overwrite each other's output.
using ContentOutputs = std::map<std::string, std::string>;

void content_output(ContentOutputs& outputs, const std::string& name, const std::string& file, int number)
{
    if (!issue_name_valid(name.c_str()))
        config_fail(file, number, "'" + name + "' is not a data file's name: 1 to " +
                                      std::to_string(ISSUE_NAME_SIZE - 1) + " letters, digits, '.', '_' or '-'");
    auto [at, fresh] = outputs.emplace(name, file + ":" + std::to_string(number));
    if (!fresh)
        config_fail(file, number, "'" + name + "' is written by " + at->second + " as well");
}

// The file that a section of a source writes, as its `file` line names it; `engine_name`,
// when given, is the name start-up loads that picture by.
std::string content_section_file(ContentOutputs& outputs, const std::vector<ConfigLine>& lines,
                                 const std::string& section, const char* engine_name = nullptr)
{
    const ConfigLine& line = config_one(lines, section, "file");
    const std::string& name = config_word(line, 1);
    if (engine_name && name != engine_name)
        config_fail(line.file, line.number, std::string("the engine loads this picture as '") + engine_name + "'");
    content_output(outputs, name, line.file, line.number);
    return name;
}

// The manifest's title in the 8-bit code page of the program's texts.
std::string content_title(const ConfigLine& line, const std::string& codepage)
{
    iconv_t convert = iconv_open(codepage.c_str(), "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1))
        content_fail("iconv does not know the code page " + codepage);
    std::string in = line.words[1];
    std::string out(in.size(), '\0');  // a character of the page is one byte
    char* in_ptr = in.data();
    char* out_ptr = out.data();
    size_t in_left = in.size();
    size_t out_left = out.size();
    const size_t converted = iconv(convert, &in_ptr, &in_left, &out_ptr, &out_left);
    iconv_close(convert);
    if (converted != 0)
        config_fail(line.file, line.number, "the title has a character that " + codepage + " does not hold");
    out.resize(out.size() - out_left);
    if (out.size() >= size_t(ISSUE_TITLE_SIZE))
        config_fail(line.file, line.number, "the title is longer than " + std::to_string(ISSUE_TITLE_SIZE - 1) +
                                                " bytes");
    for (char c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            config_fail(line.file, line.number, "the title holds a control character");
    return out;
}

// A background a page names: a recipe of backgrounds.txt that is not the loading band's
// nor a water picture's.
void content_check_background(const ManifestPage& page, const std::vector<ConfigLine>& scenery,
                              const std::vector<const ConfigLine*>& waters)
{
    bool recipe = !config_find(scenery, page.background, "file").empty() && page.background != "loading";
    for (const ConfigLine* water : waters)
        recipe = recipe && config_word(*water, 1) != page.background;
    if (!recipe)
        config_fail(page.line.file, page.line.number,
                    "no background recipe '" + page.background + "' in backgrounds.txt");
}

// A source the manifest's line names in a folder of the sources.
std::string content_source(const ConfigLine& line, const std::string& folder, const std::string& name)
{
    const std::string path = folder + "/" + name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        config_fail(line.file, line.number, "no file '" + name + "' in " + folder);
    return path;
}

void content_name(char* field, const std::string& name)
{
    std::snprintf(field, ISSUE_NAME_SIZE, "%s", name.c_str());
}

// The pages' text records: the cover, then the menu's rows from the top.
IssueText content_text(const Manifest& manifest, std::vector<PagePicture>& pictures)
{
    IssueText text;
    text.title = manifest.title.words[1];
    std::vector<int> order{manifest.cover};
    order.insert(order.end(), manifest.menu.begin(), manifest.menu.end());
    for (int number : order) {
        const ManifestPage& page = manifest.pages[static_cast<size_t>(number)];
        text.pages.push_back({number, text_page_name(page.source), page.label, page.picture,
                              std::move(pictures[static_cast<size_t>(number)])});
    }
    return text;
}

// Whether the part that writes `file` is built: when `chosen`, or when the last build lacks it.
bool content_part(const ContentSelection& parts, bool chosen, const std::string& file)
{
    std::error_code error;
    return chosen || parts.kept.empty() || !std::filesystem::exists(parts.kept + "/" + file, error);
}

}  // namespace

ContentBuild content_build(const std::string& source_dir, const std::string& out_dir, const ContentSelection& parts)
{
    ContentBuild build{};
    auto read = [&](const std::string& name) {
        build.inputs.push_back(source_dir + "/" + name);
        return config_read(build.inputs.back());
    };
    const Manifest manifest = manifest_read(source_dir + "/issue.txt");
    build.inputs.push_back(source_dir + "/issue.txt");
    const std::vector<ConfigLine> layout = read("layout.txt");
    const std::vector<ConfigLine> scenery = read("backgrounds.txt");
    for (const ConfigLine& line : layout)
        if (line.section == "fonts")
            build.inputs.push_back(config_word(line, 1));

    Issue& issue = build.issue;
    const std::string codepage = config_word(config_one(layout, "font_grid", "codepage"), 1);
    std::snprintf(issue.title, sizeof issue.title, "%s", content_title(manifest.title, codepage).c_str());

    ContentOutputs outputs{{ISSUE_FILE, "the compiled manifest"}, {TEXT_FILE, "the pages' text"}};
    std::set<std::string> drawn;  // the pictures of the parts built
    auto scenery_part = [&](const std::string& file) {
        if (content_part(parts, parts.scenery, file))
            drawn.insert(file);
    };
    scenery_part(content_section_file(outputs, scenery, "loading", ISSUE_LOADING_PICTURE));
    scenery_part(content_section_file(outputs, layout, "font_grid", ISSUE_FONT_PICTURE));
    const std::vector<const ConfigLine*> waters = config_find(scenery, "", "water");
    if (waters.size() != std::size(ISSUE_WATER_PICTURES))
        content_fail(source_dir + "/backgrounds.txt needs " + std::to_string(std::size(ISSUE_WATER_PICTURES)) +
                     " water lines, one a height picture");
    for (size_t i = 0; i < waters.size(); i++)
        scenery_part(content_section_file(outputs, scenery, config_word(*waters[i], 1), ISSUE_WATER_PICTURES[i]));

    std::map<std::string, std::string> backgrounds;  // recipe to file
    issue.page_count = static_cast<int32_t>(manifest.pages.size());
    for (size_t number = 0; number < manifest.pages.size(); number++) {
        const ManifestPage& page = manifest.pages[number];
        build.inputs.push_back(content_source(page.line, source_dir + "/pages", page.source));
        content_output(outputs, page.picture, page.line.file, page.line.number);
        content_check_background(page, scenery, waters);
        if (!backgrounds.count(page.background)) {
            backgrounds[page.background] = content_section_file(outputs, scenery, page.background);
            scenery_part(backgrounds[page.background]);
        }
        if (content_part(parts, parts.every_page || parts.pages.count(page.source), page.picture))
            drawn.insert(page.picture);
        IssuePage& entry = issue.pages[number];
        content_name(entry.background, backgrounds[page.background]);
        content_name(entry.page, page.picture);
        entry.water_mode = page.water ? 1 : 0;
        entry.menu_active = static_cast<int>(number) == manifest.cover ? 1 : 0;
    }
    issue.cover = manifest.cover;
    issue.menu_count = static_cast<int32_t>(manifest.menu.size());
    for (size_t row = 0; row < manifest.menu.size(); row++)
        issue.menu_pages[row] = manifest.menu[row];

    std::vector<Score> scores;  // of the tracks built
    std::vector<Recording> recordings;
    for (const ConfigLine& track : manifest.tracks) {
        if (recording_named(track.words[1])) {
            build.inputs.push_back(content_source(track, source_dir, track.words[1]));
            Recording recording = recording_open(track, source_dir);
            content_output(outputs, recording.file, track.file, track.number);
            content_name(issue.tracks[issue.track_count++], recording.file);
            if (content_part(parts, parts.every_track, recording.file))
                recordings.push_back(std::move(recording));
            continue;
        }
        build.inputs.push_back(content_source(track, source_dir + "/scores", track.words[1]));
        Score score = score_read(build.inputs.back());
        content_output(outputs, score.file, build.inputs.back(), score.file_line);
        content_name(issue.tracks[issue.track_count++], score.file);
        if (content_part(parts, parts.every_track || parts.scores.count(track.words[1]), score.file))
            scores.push_back(std::move(score));
    }

    std::error_code error;
    std::filesystem::create_directories(out_dir, error);
    if (error)
        content_fail("cannot make " + out_dir);
    std::vector<std::thread> players = music_start(scores, recordings, out_dir);
    PicturesBuilt pictures = pictures_build(source_dir, manifest, layout, scenery, out_dir, &drawn);
    for (const std::string& picture : pictures.read)
        if (std::find(build.inputs.begin(), build.inputs.end(), picture) == build.inputs.end())
            build.inputs.push_back(picture);
    // The pages' text is written with every page; a rebuild of some keeps the last one.
    if (pictures.every_page) {
        build.text = content_text(manifest, pictures.pages);
        text_out(out_dir + "/" + TEXT_FILE, build.text);
    }
    for (std::thread& player : players)
        player.join();
    return build;
}
