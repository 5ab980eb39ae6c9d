// The parts of `ombrel publish` (tools/publish.cpp runs them in turn): the web site
// (publish_site.cpp), the Linux folder and its archive (publish_linux.cpp), and the file
// helpers they share, which name the fault on standard error as the command's own.
#pragma once
#include <filesystem>
#include <string>

#include "app/issue.h"

// Says `line` on standard error as the command's fault; false.
bool publish_fail(const std::string& line);
// The whole file, written through a temporary file renamed into place (tools/output.h).
bool publish_write(const std::filesystem::path& path, const std::string& text);
bool publish_read(const std::filesystem::path& path, std::string& text);

// SITE from the web engine's folder: its files but the page, the app manifest, the text
// edition and the data package, which are the issue's own: the page and the manifest with
// the issue's title, the data package of DATA, and the isolation headers in the header
// files of the common static hosts with the site's README.txt.
bool publish_site(const std::filesystem::path& engine, const std::filesystem::path& site,
                  const std::filesystem::path& data, const Issue& issue);
// FOLDER with the engine program and the shared libraries it links that a reader's system
// may lack (engine/), and the launcher `name`.
bool publish_linux(const std::filesystem::path& program, const std::filesystem::path& folder, const std::string& name);
// OUT/NAME-linux.tar.gz from OUT/linux, its files under NAME/.
bool publish_archive(const std::filesystem::path& out, const std::string& name);
