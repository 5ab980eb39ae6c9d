// The starter issue that `ombrel new` writes: each source's path inside the new issue's
// folder and its bytes, built into the tool from tools/starter/ and content/ by
// tools/embed.cmake.
#pragma once
#include <cstddef>

struct StarterFile {
    const char* path;  // "issue.txt", "pages/cover.txt", ...
    const unsigned char* bytes;
    size_t size;
};

extern const StarterFile STARTER_FILES[];
extern const int STARTER_FILE_COUNT;
