// `ombrel new DIR`: a starter issue in the new folder DIR that `ombrel build DIR OUT` builds
// as it is: a cover over the water with its menu, a first page over a wrapping background
// with a picture set into it, a second over the water and a background of that picture, a
// score and a recording played in turn, each source commented for its author. DIR must
// not exist yet or be empty, so that no file of an author is overwritten. Exit 1 with a
// line naming the file that cannot be made, 2 with a line naming the argument for bad
// arguments.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/commands.h"
#include "tools/new_media.h"
#include "tools/output.h"
#include "tools/starter.h"

namespace fs = std::filesystem;

int tool_new(int argc, char** argv)
{
    if (argc == 0)
        return tool_refuse("new", "missing DIR");
    if (argv[0][0] == '-')
        return tool_refuse("new", "unknown option", argv[0]);
    if (argc > 1)
        return tool_refuse("new", "unexpected argument", argv[1]);
    const fs::path folder = argv[0];
    std::error_code error;
    if (fs::exists(folder, error) && !(fs::is_directory(folder, error) && fs::is_empty(folder, error))) {
        std::fprintf(stderr, "ombrel new: %s: already holds files; a new issue needs a new folder\n", argv[0]);
        return 1;
    }
    for (int i = 0; i < STARTER_FILE_COUNT; ++i) {
        const StarterFile& starter = STARTER_FILES[i];
        const fs::path path = folder / starter.path;
        fs::create_directories(path.parent_path(), error);
        if (error) {
            std::fprintf(stderr, "ombrel new: %s: cannot make the folder\n", path.parent_path().c_str());
            return 1;
        }
        ToolOutput out;
        if (!tool_output_open(out, "new", path.c_str(), {}))
            return 1;
        if (!tool_output_close(out, "new", std::fwrite(starter.bytes, 1, starter.size, out.file) == starter.size))
            return 1;
    }
    if (!new_media_write(folder))
        return 1;
    std::printf("%s: a new issue; build it with: ombrel build %s OUT\n", argv[0], argv[0]);
    return 0;
}
