// The text edition; see edition_out.h.
#include "edition_out.h"

#include "config.h"
#include "png_out.h"

#include <map>

namespace {

// The manifest names no language; the pages of Wellnote #1 and of the starter issue are
// English.
constexpr char EDITION_LANGUAGE[] = "en";

std::string edition_base64(const std::string& bytes)
{
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        uint32_t group = uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        if (left > 1)
            group |= uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (left > 2)
            group |= uint32_t(static_cast<unsigned char>(bytes[i + 2]));
        out += digits[group >> 18 & 63];
        out += digits[group >> 12 & 63];
        out += left > 1 ? digits[group >> 6 & 63] : '=';
        out += left > 2 ? digits[group & 63] : '=';
    }
    return out;
}

// The figure's rows of the page picture as a grey PNG in a data: address.
std::string edition_figure(const TextPage& page, const PageBlock& figure, const std::string& alt)
{
    const PagePicture& picture = page.page;
    const int rows = figure.bottom - figure.top;
    const std::string png =
        png_encode(picture.width, rows, 1, picture.grey.data() + size_t(figure.top) * size_t(picture.width));
    if (png.empty())
        content_fail("zlib could not compress a figure of the page " + page.name);
    return "<img src=\"data:image/png;base64," + edition_base64(png) + "\" width=\"" +
           std::to_string(picture.width) + "\" height=\"" + std::to_string(rows) + "\" alt=\"" +
           edition_escape(alt) + "\">";
}

// A figure with ink, which the edition shows; a caption right after it is its caption.
bool edition_shown_figure(const std::vector<PageBlock>& blocks, size_t i)
{
    return blocks[i].kind == BlockKind::figure && blocks[i].bottom > blocks[i].top;
}

// One page's blocks: runs of items become a list, runs of menu rows the links to their
// pages, and a caption right after a figure its caption.
void edition_page(std::string& out, const TextPage& page, const std::map<int, const TextPage*>& pages)
{
    out += "<section id=\"" + edition_escape(page.name) + "\">\n";
    const std::vector<PageBlock>& blocks = page.page.blocks;
    for (size_t i = 0; i < blocks.size(); i++) {
        const PageBlock& block = blocks[i];
        const bool run_starts = i == 0 || blocks[i - 1].kind != block.kind;
        const bool run_ends = i + 1 == blocks.size() || blocks[i + 1].kind != block.kind;
        const std::string text = edition_escape(block.text);
        switch (block.kind) {
        case BlockKind::heading: {
            const char tag[] = {'h', char('1' + block.level), '\0'};  // the issue's title is h1
            out += std::string("<") + tag + ">" + text + "</" + tag + ">\n";
            break;
        }
        case BlockKind::paragraph:
        case BlockKind::line: out += "<p>" + text + "</p>\n"; break;
        case BlockKind::item:
            out += (run_starts ? "<ul>\n" : "") + ("<li>" + text + "</li>\n") + (run_ends ? "</ul>\n" : "");
            break;
        case BlockKind::code: out += "<pre><code>" + text + "</code></pre>\n"; break;
        case BlockKind::caption:
            if (i == 0 || !edition_shown_figure(blocks, i - 1))
                out += "<p>" + text + "</p>\n";
            break;
        case BlockKind::figure: {
            if (!edition_shown_figure(blocks, i))
                break;
            const bool captioned = i + 1 < blocks.size() && blocks[i + 1].kind == BlockKind::caption;
            out += "<figure>" + edition_figure(page, block, captioned ? blocks[i + 1].text : "Figure");
            out += captioned ? "<figcaption>" + edition_escape(blocks[i + 1].text) + "</figcaption>" : "";
            out += "</figure>\n";
            break;
        }
        case BlockKind::menu: {
            auto target = pages.find(block.target);
            const std::string name = target == pages.end() ? "" : target->second->name;
            out += run_starts ? "<nav aria-label=\"Pages\">\n<ul>\n" : "";
            out += "<li><a href=\"#" + edition_escape(name) + "\">" + text + "</a></li>\n";
            out += run_ends ? "</ul>\n</nav>\n" : "";
            break;
        }
        }
    }
    out += "</section>\n";
}

}  // namespace

std::string edition_escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t':
        case '\n': out += c; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                out += "\xef\xbf\xbd";
            else
                out += c;
        }
    }
    return out;
}

std::string edition_html(const IssueText& text)
{
    std::map<int, const TextPage*> pages;  // by number, for the menu's links
    for (const TextPage& page : text.pages)
        pages[page.number] = &page;
    const std::string title = edition_escape(text.title);
    std::string out = std::string("<!DOCTYPE html>\n<html lang=\"") + EDITION_LANGUAGE + "\">\n<head>\n" +
                      "<meta charset=\"utf-8\">\n" +
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n" +
                      "<title>" + title + "</title>\n</head>\n<body>\n<main>\n<h1>" + title + "</h1>\n";
    for (const TextPage& page : text.pages)
        edition_page(out, page, pages);
    return out + "</main>\n</body>\n</html>\n";
}

void edition_out(const std::string& path, const IssueText& text)
{
    text_write(path, edition_html(text));
}
