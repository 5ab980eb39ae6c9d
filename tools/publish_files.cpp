// The texts `ombrel publish` writes beside the engine's files (tools/publish.h).
#include <cstring>

#include "tools/publish.h"

namespace {

// The two headers that make the page cross-origin isolated, which its sound thread needs.
struct PublishHeader {
    const char* name;
    const char* value;
};
// The one list that the header files and the read-me are made from, in this order. Values are
// pasted unescaped into JSON, double-quoted and Python strings, so a quote or backslash in one
// would break those texts.
constexpr PublishHeader PUBLISH_HEADERS[] = {
    {"Cross-Origin-Opener-Policy", "same-origin"},
    {"Cross-Origin-Embedder-Policy", "require-corp"},
};

// The headers as a JSON list of {key, value} records, each line opened by `indent`.
std::string publish_json_headers(const std::string& indent)
{
    std::string list;
    // The comma goes before each record but the first, and no newline ends the list: JSON allows
    // no trailing comma, and the callers add the line break.
    for (const PublishHeader& header : PUBLISH_HEADERS)
        list += std::string(list.empty() ? "" : ",\n") + indent + "{\"key\": \"" + header.name + "\", \"value\": \"" +
                header.value + "\"}";
    return list;
}

// Replaces the first occurrence only. `placeholder` must be in `text`: otherwise find gives npos
// and replace throws std::out_of_range.
void publish_fill(std::string& text, const char* placeholder, const std::string& value)
{
    text.replace(text.find(placeholder), std::strlen(placeholder), value);
}

}  // namespace

std::string publish_name(const char* title)
{
    std::string name;
    // A gap is only remembered here and written as '-' once a kept character follows, so none
    // opens or ends the name.
    bool gap = false;
    for (const char* c = title; *c; ++c) {
        const char lower = *c >= 'A' && *c <= 'Z' ? char(*c - 'A' + 'a') : *c;
        // Plain ASCII ranges, whatever the locale; each byte of an accented letter counts as a
        // gap, so "Été 2" in UTF-8 gives "t-2".
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) {
            if (gap && !name.empty())
                name += '-';
            name += lower;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name.empty() ? "issue" : name;
}

std::string publish_headers_file()
{
    // The pattern line covers every path; the indented lines below it belong to it.
    std::string text = "/*\n";
    for (const PublishHeader& header : PUBLISH_HEADERS)
        text += std::string("  ") + header.name + ": " + header.value + "\n";
    return text;
}

std::string publish_htaccess()
{
    std::string text = "<IfModule mod_headers.c>\n";
    for (const PublishHeader& header : PUBLISH_HEADERS)
        text += std::string("  Header set ") + header.name + " \"" + header.value + "\"\n";
    // AddType stands outside the IfModule block, so the wasm type is set even where mod_headers is
    // not loaded.
    return text + "</IfModule>\nAddType application/wasm .wasm\n";
}

std::string publish_vercel_json()
{
    return "{\n  \"headers\": [\n    {\"source\": \"/(.*)\", \"headers\": [\n" + publish_json_headers("      ") +
           "\n    ]}\n  ]\n}\n";
}

std::string publish_firebase_json()
{
    // The folder itself is the public root, so the configuration lies among the site's files;
    // `ignore` keeps it and dot files such as .htaccess from being deployed.
    return "{\n  \"hosting\": {\n    \"public\": \".\",\n    \"ignore\": [\"firebase.json\", \"**/.*\"],\n"
           "    \"headers\": [\n      {\"source\": \"**\", \"headers\": [\n" +
           publish_json_headers("        ") + "\n      ]}\n    ]\n  }\n}\n";
}

std::string publish_site_readme()
{
    std::string headers;
    std::string python;
    for (const PublishHeader& header : PUBLISH_HEADERS) {
        headers += std::string("    ") + header.name + ": " + header.value + "\n";
        // Eight spaces put the call in the body of end_headers, ahead of the super() call that
        // ends the header block. Single quotes are needed because the shell command wraps the
        // whole program in double quotes.
        python += std::string("        self.send_header('") + header.name + "', '" + header.value + "')\n";
    }
    return "This folder is the web edition of an issue made with Ombrel: copy all of its files\n"
           "to a static web host. Its page needs two headers on every file, which make it\n"
           "cross-origin isolated so that its sound thread can share the program's memory:\n\n" +
           headers +
           "\n_headers, .htaccess, vercel.json and firebase.json ask for them in the ways the\n"
           "common hosts read. Serve .wasm files as application/wasm. A page served without the\n"
           "headers says so instead of starting.\n\n"
           "To look at it on your own machine, serve this folder with the headers, for example\n"
           "with Python, from this folder, then open http://127.0.0.1:8000/ :\n\n"
           "python3 -c \"import http.server as s\n"
           "class H(s.SimpleHTTPRequestHandler):\n"
           "    def end_headers(self):\n" +
           python +
           "        super().end_headers()\n"
           "s.ThreadingHTTPServer(('127.0.0.1', 8000), H).serve_forever()\"\n\n"
           "In the Ombrel sources, scripts/web/serve FOLDER does the same. Opening index.html\n"
           "as a file does not work: the browser loads the data package only from a server.\n";
}

std::string publish_launcher(const std::string& name)
{
    // Paths from the launcher's own folder, wherever the reader unpacked it.
    const std::string here = "\"$(dirname -- \"$(readlink -f -- \"$0\")\")\"";
    std::string text = PUBLISH_LAUNCHER;
    // Filled in without quotes, which suits a name from publish_name: it holds only a-z, 0-9 and
    // '-'.
    publish_fill(text, "@WELLNOTE_LAUNCHER_NAME@", name);
    // `here` carries its own double quotes, so a folder with spaces stays one shell word, and
    // readlink -f lets the launcher be started through a symbolic link.
    publish_fill(text, "@WELLNOTE_PROGRAM@", here + "/engine/wellnote");
    publish_fill(text, "@WELLNOTE_DATA@", here + "/data");
    publish_fill(text, "@WELLNOTE_LIBRARIES@", here + "/engine/lib");
    return text;
}
