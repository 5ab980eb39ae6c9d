// The pages' text as JSON; see text_out.h.
#include "text_out.h"

#include "config.h"

#include <cstdio>
#include <iterator>

namespace {

// A character of the text written as \uXXXX.
void text_json_code(std::string& out, unsigned code)
{
    // Room for the backslash, the u, four hex digits and the closing null; the codes passed in go
    // no higher than 0x2029.
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", code);
    out += escape;
}

// Writes its own leading comma, so it can only follow a member already in the object.
void text_json_number(std::string& out, const char* key, int value)
{
    out += std::string(", \"") + key + "\": " + std::to_string(value);
}

// The kind opens the object without a comma, and every later member brings one. Only headings
// carry a level and only menu blocks a target.
void text_json_block(std::string& out, const PageBlock& block)
{
    out += std::string("{\"kind\": \"") + BLOCK_KIND_NAMES[static_cast<int>(block.kind)] + "\"";
    if (block.kind == BlockKind::heading)
        text_json_number(out, "level", block.level);
    out += ", \"text\": " + text_json_string(block.text);
    if (block.kind == BlockKind::menu)
        text_json_number(out, "target", block.target);
    text_json_number(out, "top", block.top);
    text_json_number(out, "bottom", block.bottom);
    out += "}";
}

}  // namespace

// The block's kind indexes the names directly, so the array must reach as far as menu, the kind
// this check counts to. A kind put before menu without a name stops the compiler here instead of
// shifting the names after it.
static_assert(std::size(BLOCK_KIND_NAMES) == static_cast<size_t>(BlockKind::menu) + 1, "a name for every kind");

std::string text_page_name(const std::string& source)
{
    const std::string suffix = ".txt";
    // The strict comparison keeps a source called just ".txt" whole, so that the link name is not
    // empty; "a.txt" gives "a".
    if (source.size() > suffix.size() && source.compare(source.size() - suffix.size(), suffix.size(), suffix) == 0)
        return source.substr(0, source.size() - suffix.size());
    return source;
}

// UTF-8 needs no decoding here: C1 controls are the two bytes C2 80 ... C2 9F, U+2028 and
// U+2029 the three bytes E2 80 A8 and E2 80 A9, and no other character's bytes look like a
// quote, a backslash or a C0 control.
std::string text_json_string(const std::string& utf8)
{
    std::string out = "\"";
    for (size_t i = 0; i < utf8.size(); i++) {
        const unsigned char byte = static_cast<unsigned char>(utf8[i]);
        // Past the end a zero stands in, which matches none of the ranges below, so a sequence cut
        // short is copied byte by byte.
        const unsigned char next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
        const unsigned char third = i + 2 < utf8.size() ? static_cast<unsigned char>(utf8[i + 2]) : 0;
        // Each short form continues with the loop's next byte; only the default case goes on to
        // the tests below.
        switch (byte) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\b': out += "\\b"; continue;
        case '\t': out += "\\t"; continue;
        case '\n': out += "\\n"; continue;
        case '\f': out += "\\f"; continue;
        case '\r': out += "\\r"; continue;
        default: break;
        }
        if (byte < 0x20 || byte == 0x7f) {
            text_json_code(out, byte);
        } else if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {
            // After C2 the second byte equals the code point: C2 85 is U+0085. The index then
            // skips that byte, or it would be written twice.
            text_json_code(out, next);
            i += 1;
        } else if (byte == 0xe2 && next == 0x80 && (third == 0xa8 || third == 0xa9)) {
            // The third byte's low bits give the code: 0x2000 + 0xA8 - 0x80 = 0x2028.
            text_json_code(out, 0x2000u + third - 0x80u);
            i += 2;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out + "\"";
}

// Builds the whole document in memory. Every title, name, label, picture and block text passes
// through text_json_string, which adds the quotes itself.
std::string text_json(const IssueText& text)
{
    std::string out = "{\"version\": " + std::to_string(TEXT_VERSION) + ",\n \"title\": " +
                      text_json_string(text.title) + ",\n \"pages\": [";
    for (size_t p = 0; p < text.pages.size(); p++) {
        const TextPage& page = text.pages[p];
        // The separator goes before each page rather than after it, as JSON allows no comma after
        // the last; the blocks below do the same.
        out += p == 0 ? "\n  " : ",\n  ";
        out += "{\"page\": " + std::to_string(page.number) + ", \"name\": " + text_json_string(page.name) +
               ", \"label\": " + text_json_string(page.label) + ", \"picture\": " + text_json_string(page.picture);
        text_json_number(out, "width", page.page.width);
        text_json_number(out, "height", page.page.height);
        out += ",\n   \"blocks\": [";
        for (size_t b = 0; b < page.page.blocks.size(); b++) {
            out += b == 0 ? "\n    " : ",\n    ";
            text_json_block(out, page.page.blocks[b]);
        }
        out += "]}";
    }
    return out + "]}\n";
}

void text_out(const std::string& path, const IssueText& text)
{
    text_write(path, text_json(text));
}

void text_write(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps line ends as they are on Windows, so the file holds exactly the bytes
    // given.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        content_fail("cannot write " + path);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first in the test so that it happens even after a short write. It also
    // flushes buffered bytes, so a full disk may show only here.
    if (std::fclose(file) != 0 || !written)
        content_fail("cannot write " + path);
}
