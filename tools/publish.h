// The texts `ombrel publish` writes beside the engine's files (tools/publish.cpp): the
// isolation headers in the header files of the common static hosts, the site's read-me,
// the Linux folder's launcher and the name a published issue goes by.
#pragma once
#include <string>

// The name for its files and its readers' working folder: the letters and digits
// of its title in lower case, each run of anything else one '-' ("My issue #1" gives
// "my-issue-1"); "issue" for a title without any.
std::string publish_name(const char* title);

// The headers that make the page cross-origin isolated, as each host reads them: _headers
// (one file of paths and their headers), .htaccess (a web server's folder settings),
// vercel.json and firebase.json (a hosting configuration of JSON).
std::string publish_headers_file();
std::string publish_htaccess();
std::string publish_vercel_json();
std::string publish_firebase_json();
// The site's README.txt: what the folder is and how to serve it locally.
std::string publish_site_readme();

// The launcher of the Linux folder named `name`: the engine's launcher template
// (scripts/debian/wellnote.in) with the program, the data and the libraries found beside it.
std::string publish_launcher(const std::string& name);
// The launcher template's text, built into the tool.
extern const char PUBLISH_LAUNCHER[];
