// `ombrel publish [--web DIR] [--program FILE] SRC OUT`: everything a reader needs of the
// issue in SRC, from the installed programs alone. It builds SRC into OUT/linux/data as
// `ombrel build` does, then writes
//   OUT/site/   the prebuilt web engine, its page titled with the issue's title, the issue's
//               data package, its text edition (text.html), the isolation headers in the
//               header files of the common static hosts, and a README.txt on serving it
//               locally;
//   OUT/linux/  the engine program, the shared libraries it links that a reader's system
//               may lack, the data, and a launcher named after the issue;
//   OUT/NAME-linux.tar.gz, the Linux folder as a reader unpacks it into NAME/.
// The web engine is the folder of --web, else of $OMBREL_WEB_ENGINE, else the first that
// holds its files of the installed one (share/ombrel/web beside the tool's bin/, as
// cmake/package.cmake installs it) and the web build's site (build-web/site); the program
// likewise from --program, $OMBREL_ENGINE_PROGRAM, lib/ombrel/wellnote and the build's own. OUT is made afresh: it may be missing, empty or an earlier publish.
// Exit 1 with a line naming what is missing or cannot be made, 2 for bad arguments.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <string>
#include <vector>

#include "app/issue.h"
#include "tools/commands.h"
#include "tools/output.h"
#include "tools/pack.h"
#include "tools/publish.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The files of the web engine the site cannot do without; any other file of its folder
// goes into the site too, but the data package, which is the issue's own.
constexpr const char* PUBLISH_WEB_FILES[] = {"index.html", "page.js", "wellnote.js", "wellnote.wasm",
                                             "wellnote.worker.js"};
constexpr const char* PUBLISH_DATA_FILES[] = {"data.data", "data.js"};
// The web app manifest of the engine's page, which names the app after its issue.
constexpr const char* PUBLISH_APP_MANIFEST = "manifest.webmanifest";
// The shared libraries of the program that go with it, by the start of their names: SDL
// and the Ogg and Vorbis decoders, which a desktop may lack. The C and C++ runtimes, the
// window system's and the sound server's libraries, which SDL links, are every desktop's.
constexpr const char* PUBLISH_LIBRARIES[] = {"libSDL2-2.0.so", "libogg.so", "libvorbisidec.so"};

bool publish_fail(const std::string& line)
{
    std::fprintf(stderr, "ombrel publish: %s\n", line.c_str());
    return false;
}

bool publish_write(const fs::path& path, const std::string& text)
{
    ToolOutput out;
    if (!tool_output_open(out, "publish", path.c_str(), {}))
        return false;
    return tool_output_close(out, "publish", std::fwrite(text.data(), 1, text.size(), out.file) == text.size());
}

bool publish_read(const fs::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
    return in.is_open() && !in.bad();
}

// The folder the tool was started from, through /proc's link to it.
fs::path publish_tool_folder()
{
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path();
}

// The first candidate that `usable` accepts. A candidate given by the author (an option or
// the environment) is the only one looked at; otherwise each place is tried in turn. None
// usable: false after a line naming each place and what it lacks.
bool publish_find(const char* what, const char* option, const char* variable, const char* given,
                  const std::vector<fs::path>& places, std::string (*lacks)(const fs::path&), fs::path& found)
{
    std::vector<fs::path> tried;
    if (given)
        tried.push_back(given);
    else if (const char* value = std::getenv(variable); value && *value)
        tried.push_back(value);
    else
        tried = places;
    std::string report;
    for (const fs::path& place : tried) {
        const std::string lack = lacks(place);
        if (lack.empty()) {
            found = place;
            return true;
        }
        report += "\n  " + place.string() + ": " + lack;
    }
    return publish_fail(std::string("no ") + what + " found; give " + option + " or set " + variable + ":" + report);
}

std::string publish_web_lacks(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return "no such folder";
    for (const char* name : PUBLISH_WEB_FILES)
        if (!fs::is_regular_file(folder / name, error))
            return std::string("no ") + name;
    return "";
}

std::string publish_program_lacks(const fs::path& program)
{
    std::error_code error;
    if (!fs::is_regular_file(program, error))
        return "no such file";
    if (access(program.c_str(), X_OK) != 0)
        return "not executable";
    return "";
}

// OUT may be made afresh: missing, empty, or holding what a publish writes alone.
bool publish_clear(const fs::path& out)
{
    std::error_code error;
    if (fs::exists(out, error)) {
        if (!fs::is_directory(out, error))
            return publish_fail(out.string() + ": is not a folder");
        for (const fs::directory_entry& entry : fs::directory_iterator(out, error)) {
            const std::string name = entry.path().filename().string();
            const bool ours = name == "site" || name == "linux" ||
                              (name.size() > 13 && name.ends_with("-linux.tar.gz"));
            if (!ours)
                return publish_fail(out.string() + ": holds " + name + ", which no publish wrote; give a new folder");
        }
        fs::remove_all(out / "site", error);
        fs::remove_all(out / "linux", error);
    }
    fs::create_directories(out / "site", error);
    fs::create_directories(out / "linux", error);
    if (error)
        return publish_fail(out.string() + ": cannot make the folder: " + error.message());
    return true;
}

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

std::string publish_html_escape(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// Every occurrence of `from` in text replaced by `to`.
std::string publish_replace_all(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A text as a JSON string's characters: quotes, backslashes and control characters escaped.
std::string publish_json_escape(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(c));
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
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
    if (!publish_write(site / "index.html", publish_replace_all(page, engine_title, publish_html_escape(title))))
        return false;
    std::string manifest;
    if (!publish_read(engine / PUBLISH_APP_MANIFEST, manifest))
        return true;
    manifest = publish_replace_all(manifest, engine_title, publish_json_escape(title));
    const std::string short_key = "\"short_name\": \"";
    const size_t short_at = manifest.find(short_key);
    const size_t short_end = short_at == std::string::npos ? short_at : manifest.find('"', short_at + short_key.size());
    if (short_end != std::string::npos)
        manifest.replace(short_at + short_key.size(), short_end - short_at - short_key.size(), publish_json_escape(title));
    return publish_write(site / PUBLISH_APP_MANIFEST, manifest);
}

bool publish_web(const fs::path& engine, const fs::path& site, const fs::path& data, const Issue& issue)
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

// The shared libraries of `program` whose names PUBLISH_LIBRARIES lists, as the system's
// loader finds them (ldd): their paths.
bool publish_libraries(const fs::path& program, std::vector<fs::path>& found)
{
    const std::string command = "ldd '" + program.string() + "' 2>/dev/null";
    FILE* pipe = program.string().find('\'') == std::string::npos ? popen(command.c_str(), "r") : nullptr;
    if (!pipe)
        return publish_fail("cannot run ldd on " + program.string());
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        char name[256], path[768];
        if (std::sscanf(line, " %255s => %767s", name, path) != 2 || path[0] != '/')
            continue;
        for (const char* wanted : PUBLISH_LIBRARIES)
            if (std::strncmp(name, wanted, std::strlen(wanted)) == 0)
                found.push_back(path);
    }
    if (pclose(pipe) != 0)
        return publish_fail("ldd could not list the libraries of " + program.string());
    return true;
}

bool publish_linux(const fs::path& program, const fs::path& folder, const std::string& name)
{
    std::error_code error;
    const fs::path engine = folder / "engine";
    fs::create_directories(engine / "lib", error);
    if (error || !fs::copy_file(program, engine / "wellnote", fs::copy_options::overwrite_existing, error))
        return publish_fail((engine / "wellnote").string() + ": cannot be copied from " + program.string());
    std::vector<fs::path> libraries;
    if (!publish_libraries(program, libraries))
        return false;
    for (const fs::path& library : libraries)
        if (!fs::copy_file(fs::canonical(library, error), engine / "lib" / library.filename(),
                           fs::copy_options::overwrite_existing, error))
            return publish_fail((engine / "lib" / library.filename()).string() + ": cannot be copied from " +
                                library.string());
    const fs::path launcher = folder / name;
    if (!publish_write(launcher, publish_launcher(name)))
        return false;
    fs::permissions(launcher, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, error);
    return !error || publish_fail(launcher.string() + ": cannot be made executable");
}

// OUT/NAME-linux.tar.gz from OUT/linux, its files under NAME/ and owned by no one in
// particular, in the order of their names.
bool publish_archive(const fs::path& out, const std::string& name)
{
    const std::string archive = (out / (name + "-linux.tar.gz")).string();
    const std::string transform = "s,^linux," + name + ",";
    const std::string folder = out.string();
    std::vector<std::string> words = {"tar", "--create", "--gzip", "--file", archive, "--sort=name", "--owner=0",
                                      "--group=0", "--numeric-owner", "--transform", transform, "-C", folder,
                                      "linux"};
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    pid_t child;
    int status = 0;
    if (posix_spawnp(&child, "tar", nullptr, nullptr, arguments.data(), environ) != 0)
        return publish_fail("cannot run tar to make " + archive);
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return publish_fail("tar could not make " + archive);
    return true;
}

std::uintmax_t publish_size(const fs::path& folder)
{
    std::uintmax_t total = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file())
            total += entry.file_size();
    return total;
}

}  // namespace

int tool_publish(int argc, char** argv)
{
    const char* web = nullptr;
    const char* program = nullptr;
    const char* folders[2] = {nullptr, nullptr};
    int folder_count = 0;
    for (int i = 0; i < argc; ++i) {
        const bool web_option = std::strcmp(argv[i], "--web") == 0;
        if (web_option || std::strcmp(argv[i], "--program") == 0) {
            if (i + 1 == argc)
                return tool_refuse("publish", web_option ? "missing DIR after" : "missing FILE after", argv[i]);
            (web_option ? web : program) = argv[++i];
        } else if (std::strncmp(argv[i], "--", 2) == 0) {
            return tool_refuse("publish", "unknown option", argv[i]);
        } else if (folder_count == 2) {
            return tool_refuse("publish", "unexpected argument", argv[i]);
        } else {
            folders[folder_count++] = argv[i];
        }
    }
    if (folder_count < 2)
        return tool_refuse("publish", folder_count == 0 ? "missing SRC and OUT" : "missing OUT");

    const fs::path tools = publish_tool_folder();
    fs::path web_engine, engine_program;
    if (!publish_find("web engine", "--web DIR", "OMBREL_WEB_ENGINE", web,
                      {tools / OMBREL_INSTALLED_WEB_ENGINE, OMBREL_BUILD_WEB_ENGINE}, publish_web_lacks, web_engine) ||
        !publish_find("engine program", "--program FILE", "OMBREL_ENGINE_PROGRAM", program,
                      {tools / OMBREL_INSTALLED_ENGINE_PROGRAM, OMBREL_BUILD_ENGINE_PROGRAM}, publish_program_lacks,
                      engine_program))
        return 1;

    const fs::path out = folders[1];
    if (!publish_clear(out))
        return 1;
    const fs::path data = out / "linux" / "data";
    std::string source = folders[0];
    std::string data_argument = data.string();
    std::string edition_option = "--edition";
    std::string edition = (out / "site" / OMBREL_SITE_TEXT_EDITION).string();
    char* build_arguments[] = {edition_option.data(), edition.data(), source.data(), data_argument.data()};
    if (const int status = tool_build(4, build_arguments); status != 0)
        return status;
    Issue issue;
    char reason[256] = "";
    if (issue_load(data.c_str(), &issue, reason, sizeof reason) != ISSUE_READ) {
        publish_fail(data.string() + ": the built issue cannot be read back: " + reason);
        return 1;
    }

    const std::string name = publish_name(issue.title);
    if (!publish_web(web_engine, out / "site", data, issue) || !publish_linux(engine_program, out / "linux", name) ||
        !publish_archive(out, name))
        return 1;
    std::printf("%s/site: the web site, %.1f MB; serve it with the headers of its _headers file\n",
                out.c_str(), double(publish_size(out / "site")) / 1e6);
    std::printf("%s/linux: the Linux folder, started by its %s, %.1f MB; packed in %s/%s-linux.tar.gz\n",
                out.c_str(), name.c_str(), double(publish_size(out / "linux")) / 1e6, out.c_str(), name.c_str());
    return 0;
}
