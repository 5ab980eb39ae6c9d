// `ombrel pack DATA SITE`: the data package of the data folder DATA in the folder SITE,
// data.data and its loader data.js (tools/pack.h). Exit 1 with a line naming the file
// that cannot be read or written, 2 with a line naming the argument for bad arguments.
#include "tools/pack.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/commands.h"
#include "tools/output.h"

namespace fs = std::filesystem;

namespace {

// A name as a JSON string.
std::string pack_quote(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

void pack_fill(std::string& text, const char* placeholder, const std::string& value)
{
    text.replace(text.find(placeholder), std::strlen(placeholder), value);
}

}  // namespace

bool pack_write(const char* command, const std::string& data_dir, const std::string& site_dir)
{
    std::error_code error;
    std::vector<std::string> names;
    for (fs::recursive_directory_iterator it(data_dir, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file())
            names.push_back(it->path().lexically_relative(data_dir).generic_string());
    if (error) {
        std::fprintf(stderr, "ombrel %s: %s: cannot list the data folder: %s\n", command, data_dir.c_str(),
                     error.message().c_str());
        return false;
    }
    if (names.empty()) {
        std::fprintf(stderr, "ombrel %s: %s: no files to pack\n", command, data_dir.c_str());
        return false;
    }
    std::sort(names.begin(), names.end());
    fs::create_directories(site_dir, error);

    ToolOutput out;
    const std::string package = site_dir + "/data.data";
    if (!tool_output_open_beside(out, command, package.c_str(), data_dir.c_str()))
        return false;
    std::string list = "[\n";
    size_t offset = 0;
    bool written = true;
    for (const std::string& name : names) {
        const std::string path = data_dir + "/" + name;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        if (!in.is_open() || in.bad()) {
            std::fprintf(stderr, "ombrel %s: %s: cannot be read\n", command, path.c_str());
            tool_output_close(out, command, false, true);
            return false;
        }
        written = written && std::fwrite(bytes.data(), 1, bytes.size(), out.file) == bytes.size();
        list += "    [" + pack_quote(name) + ", " + std::to_string(offset) + ", " +
                std::to_string(offset + bytes.size()) + "],\n";
        offset += bytes.size();
    }
    list += "  ]";
    if (!tool_output_close(out, command, written))
        return false;

    std::string loader = PACK_LOADER;
    pack_fill(loader, "@FILES@", list);
    pack_fill(loader, "@SIZE@", std::to_string(offset));
    const std::string script = site_dir + "/data.js";
    if (!tool_output_open(out, command, script.c_str(), {}))
        return false;
    return tool_output_close(out, command, std::fwrite(loader.data(), 1, loader.size(), out.file) == loader.size());
}

int tool_pack(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i)
        if (std::strncmp(argv[i], "--", 2) == 0)
            return tool_refuse("pack", "unknown option", argv[i]);
    if (argc < 2)
        return tool_refuse("pack", argc == 0 ? "missing DATA and SITE" : "missing SITE");
    if (argc > 2)
        return tool_refuse("pack", "unexpected argument", argv[2]);
    return pack_write("pack", argv[0], argv[1]) ? 0 : 1;
}
