/*
 * Turns changed source paths into what the next build writes again. The selection of
 * preview_nothing is the start, and each preview_select call widens it. Lookups compare whole
 * strings, so a path must first go through preview_path or it matches no source.
 */
#include "tools/preview_select.h"

#include <filesystem>

std::string preview_path(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // Works on the text alone: symbolic links stay unresolved and the file need not exist, so a
    // deleted source still matches.
    std::filesystem::path normal = (error ? std::filesystem::path(path) : absolute).lexically_normal();
    if (!normal.has_filename() && normal != normal.root_path())
        normal = normal.parent_path();  // a folder named with its trailing '/'
    return normal.string();
}

ContentSelection preview_nothing(const std::string& kept)
{
    ContentSelection parts;
    parts.scenery = false;
    parts.every_page = false;
    parts.every_track = false;
    parts.kept = kept;
    return parts;
}

// Flags are only set and names only inserted, so calls add up in any order; for a path listed
// twice the first branch wins.
bool preview_select(const PreviewSources& sources, const std::string& path, ContentSelection& parts)
{
    if (path == sources.manifest) {
        parts.every_page = true;
    } else if (sources.look.count(path)) {
        parts.scenery = true;
        parts.every_page = true;
    } else if (auto page = sources.pages.find(path); page != sources.pages.end()) {
        parts.pages.insert(page->second);
    } else if (auto score = sources.scores.find(path); score != sources.scores.end()) {
        parts.scores.insert(score->second);
    } else if (sources.others.count(path)) {
        parts.scenery = true;
        parts.every_page = true;
        parts.every_track = true;
    } else {
        return false;
    }
    return true;
}
