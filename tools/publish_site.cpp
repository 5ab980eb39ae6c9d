// The site of `ombrel publish`; see publish_parts.h.
#include <iconv.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "edition_out.h"
#include "tools/pack.h"
#include "tools/publish.h"
#include "tools/publish_parts.h"

namespace fs = std::filesystem;

namespace {

// The engine folder's data package, which the site takes from the issue instead.
constexpr const char* PUBLISH_DATA_FILES[] = {"data.data", "data.js"};
// The web app manifest of the engine's page, which names the app after its issue.
constexpr const char* PUBLISH_APP_MANIFEST = "manifest.webmanifest";

// The issue's title as UTF-8 text for the page; the engine's titles are Windows-1251.
std::string publish_title_utf8(const char* title)
{
    std::string in = title;
    std::string out(in.size() * 3, '\0');
    iconv_t convert = iconv_open("UTF-8", "WINDOWS-1251");
    char* in_ptr = in.data();
    char* out_ptr = out.data();
    size_t in_left = in.size();
    size_t out_left = out.size();
    const bool converted = convert != reinterpret_cast<iconv_t>(-1) &&
                           iconv(convert, &in_ptr, &in_left, &out_ptr, &out_left) != size_t(-1);
    if (convert != reinterpret_cast<iconv_t>(-1))
        iconv_close(convert);
    if (!converted)
        return in;
    out.resize(out.size() - out_left);
    return out;
}

// Every occurrence of `from` in text replaced by `to`.
std::string publish_replace_all(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The title as the characters of a JSON string: the builder's JSON string without its
// quotes, since the manifest's own quotes stay.
std::string publish_json_characters(const std::string& text)
{
    const std::string quoted = text_json_string(text);
    return quoted.substr(1, quoted.size() - 2);
}

// The engine's page and its app manifest carry the engine's issue's title (its page's
// <title>) as the page's title, the canvas's name and the app's name: the published
// files carry this issue's instead, the manifest's short name too.
bool publish_page(const fs::path& engine, const fs::path& site, const Issue& issue)
{
    std::string page;
    if (!publish_read(engine / "index.html", page))
        return publish_fail((engine / "index.html").string() + ": cannot be read");
    const size_t open = page.find("<title>");
    const size_t close = page.find("</title>", open);
    if (open == std::string::npos || close == std::string::npos)
        return publish_fail((engine / "index.html").string() + ": has no <title> to give the issue's title");
    const size_t start = open + std::strlen("<title>");
    const std::string engine_title = page.substr(start, close - start);
    const std::string title = publish_title_utf8(issue.title);
    if (!publish_write(site / "index.html", publish_replace_all(page, engine_title, edition_escape(title))))
        return false;
    std::string manifest;
    if (!publish_read(engine / PUBLISH_APP_MANIFEST, manifest))
        return true;
    manifest = publish_replace_all(manifest, engine_title, publish_json_characters(title));
    const std::string short_key = "\"short_name\": \"";
    const size_t short_at = manifest.find(short_key);
    const size_t short_end = short_at == std::string::npos ? short_at : manifest.find('"', short_at + short_key.size());
    if (short_end != std::string::npos)
        manifest.replace(short_at + short_key.size(), short_end - short_at - short_key.size(), publish_json_characters(title));
    return publish_write(site / PUBLISH_APP_MANIFEST, manifest);
}

}  // namespace

bool publish_site(const fs::path& engine, const fs::path& site, const fs::path& data, const Issue& issue)
{
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(engine, error)) {
        const std::string name = entry.path().filename().string();
        // The page, the app manifest and the text edition are the issue's own, as its data
        // package is.
        bool skip = name == "index.html" || name == PUBLISH_APP_MANIFEST || name == OMBREL_SITE_TEXT_EDITION ||
                    !entry.is_regular_file();
        for (const char* data_file : PUBLISH_DATA_FILES)
            skip = skip || name == data_file;
        if (!skip && !fs::copy_file(entry.path(), site / name, fs::copy_options::overwrite_existing, error))
            return publish_fail((site / name).string() + ": cannot be copied from " + entry.path().string());
    }
    if (error)
        return publish_fail(engine.string() + ": cannot be listed: " + error.message());
    if (!publish_page(engine, site, issue) || !pack_write("publish", data.string(), site.string()))
        return false;
    const std::vector<std::pair<const char*, std::string>> files = {
        {"_headers", publish_headers_file()},
        {".htaccess", publish_htaccess()},
        {"vercel.json", publish_vercel_json()},
        {"firebase.json", publish_firebase_json()},
        {"README.txt", publish_site_readme()},
    };
    for (const auto& [name, text] : files)
        if (!publish_write(site / name, text))
            return false;
    return true;
}
