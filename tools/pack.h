// The web edition's data package: data.data, the bytes of every file of a data folder one
// after the other, and data.js, the loader that puts them at /data before the program
// starts. `ombrel pack` and `ombrel publish` write it; the project's web build runs the pack.
#pragma once
#include <string>

// Writes SITE/data.data and SITE/data.js for the regular files under DATA (in sub-folders
// too), in the order of their names; false after a line "ombrel COMMAND: ..." on standard
// error.
bool pack_write(const char* command, const std::string& data_dir, const std::string& site_dir);

// The loader's text with its @FILES@ and @SIZE@ still to fill in (tools/web_data.js.in).
extern const char PACK_LOADER[];
