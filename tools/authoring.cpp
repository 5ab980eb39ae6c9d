#include "tools/authoring.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

int tool_run_authoring(char** argv)
{
    std::error_code error;
    const fs::path folder = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error) {
        std::fprintf(stderr, "ombrel %s: cannot find the folder of this program to run %s from: %s\n", argv[1],
                     OMBREL_AUTHORING_PROGRAM, error.message().c_str());
        return 1;
    }
    const fs::path places[] = {folder / OMBREL_AUTHORING_PROGRAM,
                               (folder / OMBREL_INSTALLED_AUTHORING_PROGRAM).lexically_normal()};
    for (const fs::path& place : places) {
        execv(place.c_str(), argv);
        if (errno != ENOENT) {
            std::fprintf(stderr, "ombrel %s: cannot run %s: %s\n", argv[1], place.c_str(), std::strerror(errno));
            return 1;
        }
    }
    std::fprintf(stderr, "ombrel %s: the authoring program %s is missing: not at %s nor %s\n", argv[1],
                 OMBREL_AUTHORING_PROGRAM, places[0].c_str(), places[1].c_str());
    return 1;
}
