// `ombrel build [--depfile FILE] [--edition FILE] SRC OUT`: the data folder OUT of the issue
// whose sources are in SRC (issue.txt, layout.txt, backgrounds.txt, pages/, scores/): its
// pictures, its tracks, the pages' text and last its compiled manifest, OUT/issue.dat. The
// project's build makes Wellnote #1's data this way. --edition writes the text edition, the
// whole issue as one HTML file, to FILE (before the manifest). --depfile writes the sources
// read as a make rule for OUT/issue.dat, so that a build system runs the command again when
// one of them changes. Exit 1 with one line
// naming the file, the line and the fault of a source, 2 with a line naming the argument
// for bad arguments.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/issue.h"
#include "content_build.h"
#include "edition_out.h"
#include "tools/commands.h"
#include "tools/output.h"

namespace {

// A path as a make rule's word: blanks, '#' and '$' escaped.
std::string build_make_word(const std::string& path)
{
    std::string word;
    for (char c : path) {
        if (c == ' ' || c == '\t' || c == '#')
            word += '\\';
        if (c == '$')
            word += '$';
        word += c;
    }
    return word;
}

bool build_write(const char* command, const std::string& path, const std::string& text)
{
    ToolOutput out;
    if (!tool_output_open(out, command, path.c_str(), {}))
        return false;
    return tool_output_close(out, command, std::fwrite(text.data(), 1, text.size(), out.file) == text.size());
}

}  // namespace

bool tool_build_manifest(const char* command, const std::string& source, const std::string& out, const Issue& issue)
{
    char manifest[ISSUE_FILE_MAX];
    const int32_t length = issue_format(issue, manifest, sizeof manifest);
    if (length < 0) {
        std::fprintf(stderr, "ombrel %s: %s/issue.txt: the issue breaks a bound of the compiled manifest\n", command,
                     source.c_str());
        return false;
    }
    return build_write(command, out + "/" + ISSUE_FILE, std::string(manifest, size_t(length)));
}

int tool_build(int argc, char** argv)
{
    const char* depfile = nullptr;
    const char* edition = nullptr;
    const char* folders[2] = {nullptr, nullptr};
    int folder_count = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--depfile") == 0) {
            if (i + 1 == argc)
                return tool_refuse("build", "missing FILE after", argv[i]);
            depfile = argv[++i];
        } else if (std::strcmp(argv[i], "--edition") == 0) {
            if (i + 1 == argc)
                return tool_refuse("build", "missing FILE after", argv[i]);
            edition = argv[++i];
        } else if (std::strncmp(argv[i], "--", 2) == 0) {
            return tool_refuse("build", "unknown option", argv[i]);
        } else if (folder_count == 2) {
            return tool_refuse("build", "unexpected argument", argv[i]);
        } else {
            folders[folder_count++] = argv[i];
        }
    }
    if (folder_count < 2)
        return tool_refuse("build", folder_count == 0 ? "missing SRC and OUT" : "missing OUT");
    const std::string source = folders[0];
    const std::string out = folders[1];
    const ContentBuild built = content_build(source, out);
    if (edition)
        edition_out(edition, built.text);
    if (!tool_build_manifest("build", source, out, built.issue))
        return 1;
    const std::string manifest_path = out + "/" + ISSUE_FILE;
    if (depfile) {
        std::string rule = build_make_word(manifest_path) + ":";
        for (const std::string& input : built.inputs)
            rule += " \\\n  " + build_make_word(input);
        if (!build_write("build", depfile, rule + "\n"))
            return 1;
    }
    return 0;
}
