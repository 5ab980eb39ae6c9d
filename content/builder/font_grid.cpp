// Font grid picture; see font_grid.h. Codes 0 to 255 are read in the 8-bit code page the
// program's texts use and mapped to Unicode with iconv; codes the page leaves undefined
// and control codes stay empty cells.
#include "font_grid.h"

#include "jpeg_out.h"

#include <algorithm>
#include <cmath>
#include <iconv.h>

namespace {

char32_t font_grid_unicode(iconv_t convert, unsigned code)
{
    char in[1] = {static_cast<char>(code)};
    unsigned char out[4] = {0, 0, 0, 0};
    char* in_ptr = in;
    char* out_ptr = reinterpret_cast<char*>(out);
    size_t in_left = 1;
    size_t out_left = 4;
    iconv(convert, nullptr, nullptr, nullptr, nullptr);
    if (iconv(convert, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1))
        return 0;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

}  // namespace

void font_grid_build(const std::vector<ConfigLine>& lines, const PageLayout& layout, const std::string& out_dir)
{
    const std::string section = "font_grid";
    const ConfigLine& style_line = config_one(lines, section, "style");
    auto style = layout.styles.find(config_word(style_line, 1));
    if (style == layout.styles.end())
        config_fail(style_line.file, style_line.number, "no style '" + style_line.words[1] + "'");
    const FontFace& font = style->second.font;
    int cell = config_int(config_one(lines, section, "cell"), 1);
    int grid = config_int(config_one(lines, section, "grid"), 1);
    int baseline = config_int(config_one(lines, section, "baseline"), 1);
    const std::string& codepage = config_word(config_one(lines, section, "codepage"), 1);
    int size = cell * grid;

    iconv_t convert = iconv_open("UTF-32LE", codepage.c_str());
    if (convert == reinterpret_cast<iconv_t>(-1))
        content_fail("iconv does not know the code page " + codepage);
    std::vector<uint8_t> grey(static_cast<size_t>(size) * size, 0);
    for (int code = 0; code < grid * grid; code++) {
        char32_t unicode = font_grid_unicode(convert, static_cast<unsigned>(code));
        if (unicode < 0x21 || unicode == 0x7f || unicode == 0xa0 || unicode == 0xad ||
            (unicode >= 0x80 && unicode < 0xa0))
            continue;
        GlyphBox box = text_glyph_box(font, unicode);
        if (box.right <= box.left)
            continue;
        // Centre the ink across the cell, one free column kept on the right.
        int pen = (cell - 1 - (box.right - box.left)) / 2 - box.left;
        int cell_x = (code % grid) * cell;
        int cell_y = (code / grid) * cell;
        text_draw(font, pen, baseline, std::u32string(1, unicode), [&](int x, int y, float coverage) {
            if (x < 0 || y < 0 || x >= cell - 1 || y >= cell - 1)
                return;
            size_t i = static_cast<size_t>(cell_y + y) * size + cell_x + x;
            grey[i] = static_cast<uint8_t>(std::max<long>(grey[i], std::lround(coverage * 255)));
        });
    }
    iconv_close(convert);
    jpeg_out_grey(out_dir + "/" + config_word(config_one(lines, section, "file"), 1), size, size, grey,
                  config_int(config_one(lines, section, "quality"), 1));
}
