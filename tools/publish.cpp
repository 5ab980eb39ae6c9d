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
// holds its files of the installed one (share/ombrel/web, found from the authoring
// program's folder lib/ombrel, as cmake/package.cmake installs them) and the web build's
// site (build-web/site); the program likewise from --program, $OMBREL_ENGINE_PROGRAM,
// lib/ombrel/wellnote and the build's own. OUT is made afresh: it may be missing, empty or an earlier publish. The site and the
// Linux folder are written by the parts of publish_parts.h.
// Exit 1 with a line naming what is missing or cannot be made, 2 for bad arguments.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/issue.h"
#include "tools/commands.h"
#include "tools/output.h"
#include "tools/publish.h"
#include "tools/publish_parts.h"

namespace fs = std::filesystem;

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

namespace {

// The files of the web engine the site cannot do without; any other file of its folder
// goes into the site too, but the data package, which is the issue's own.
constexpr const char* PUBLISH_WEB_FILES[] = {"index.html", "page.js", "wellnote.js", "wellnote.wasm",
                                             "wellnote.worker.js"};
// The folder of the program running this command, the authoring program's, through
// /proc's link to it.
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
    if (!publish_site(web_engine, out / "site", data, issue) || !publish_linux(engine_program, out / "linux", name) ||
        !publish_archive(out, name))
        return 1;
    std::printf("%s/site: the web site, %.1f MB; serve it with the headers of its _headers file\n",
                out.c_str(), double(publish_size(out / "site")) / 1e6);
    std::printf("%s/linux: the Linux folder, started by its %s, %.1f MB; packed in %s/%s-linux.tar.gz\n",
                out.c_str(), name.c_str(), double(publish_size(out / "linux")) / 1e6, out.c_str(), name.c_str());
    return 0;
}
