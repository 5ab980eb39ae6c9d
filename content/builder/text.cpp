// FreeType text setting; see text.h.
#include "text.h"

#include "config.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Opens fonts with FreeType, decodes UTF-8 into code points, and measures, draws or boxes
// characters. Those last three render each character through text_render into the face's one glyph
// slot, which the next render overwrites, so the slot's values are used before moving on. Pen
// positions are in FreeType's 26.6 fixed point, 64 units to a pixel. One library handle, started
// at the first font, serves every face.
FT_Library text_library()
{
    static FT_Library library = nullptr;
    if (!library && FT_Init_FreeType(&library) != 0)
        content_fail("FreeType does not start");
    return library;
}

FT_Face text_face(const FontFace& font)
{
    return static_cast<FT_Face>(font.face);
}

// Renders one character into the face's glyph slot; false when the font lacks it.
bool text_render(const FontFace& font, char32_t code)
{
    FT_Face face = text_face(font);
    FT_UInt index = FT_Get_Char_Index(face, code);
    // Index 0 is the font's missing-glyph box, which would otherwise be drawn in place of the
    // character.
    if (index == 0)
        return false;
    return FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0;
}

}  // namespace

FontFace text_font(const std::string& path, int pixel_size)
{
    FT_Face face = nullptr;
    if (FT_New_Face(text_library(), path.c_str(), 0, &face) != 0)
        content_fail("cannot open the font " + path);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) != 0)
        content_fail("the font " + path + " has no size " + std::to_string(pixel_size));
    FontFace font;
    font.face = face;
    // Both metrics are in 64ths of a pixel and round up so that no ink row is cut: 705 gives (705
    // + 63) >> 6 = 12. The descender is negative below the baseline, hence the sign change.
    font.ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    font.descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    return font;
}

std::u32string text_utf8(const std::string& utf8)
{
    std::u32string out;
    size_t i = 0;
    while (i < utf8.size()) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        int extra = lead < 0x80 ? 0 : lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
        // A stray continuation byte has extra -1; a sequence cut off by the end of the text stops
        // here, before the loop reads past it.
        if (extra < 0 || i + extra >= utf8.size())
            content_fail("text is not UTF-8: " + utf8);
        // The mask keeps the lead's payload bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
        char32_t code = extra == 0 ? lead : lead & (0x3f >> extra);
        for (int k = 1; k <= extra; k++) {
            unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xc0) != 0x80)
                content_fail("text is not UTF-8: " + utf8);
            code = code << 6 | (next & 0x3f);
        }
        out.push_back(code);
        i += extra + 1;
    }
    return out;
}

int text_width(const FontFace& font, const std::u32string& line)
{
    long pen = 0;
    for (char32_t code : line)
        if (text_render(font, code))
            pen += text_face(font)->glyph->advance.x;
    return static_cast<int>((pen + 32) >> 6);
}

void text_draw(const FontFace& font, int x, int baseline, const std::u32string& line, const TextPlot& plot)
{
    long pen = static_cast<long>(x) << 6;
    for (char32_t code : line) {
        if (!text_render(font, code))
            content_fail("the font lacks the character U+" + std::to_string(static_cast<unsigned>(code)));
        FT_GlyphSlot slot = text_face(font)->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // Only the placing is rounded; the pen keeps its fraction, so rounding does not add up
        // along the line.
        int left = static_cast<int>((pen + 32) >> 6) + slot->bitmap_left;
        int top = baseline - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; row++)
            for (unsigned column = 0; column < bitmap.width; column++) {
                unsigned char value = bitmap.buffer[row * bitmap.pitch + column];
                if (value)
                    plot(left + static_cast<int>(column), top + static_cast<int>(row), value / 255.0f);
            }
        pen += slot->advance.x;
    }
}

GlyphBox text_glyph_box(const FontFace& font, char32_t code)
{
    GlyphBox box{0, 0, 0, 0};
    if (!text_render(font, code))
        return box;
    FT_GlyphSlot slot = text_face(font)->glyph;
    box.left = slot->bitmap_left;
    box.right = slot->bitmap_left + static_cast<int>(slot->bitmap.width);
    // FreeType counts bitmap_top upwards and the box counts rows downwards: ink starting 10 above
    // the baseline has top -10.
    box.top = -slot->bitmap_top;
    box.bottom = box.top + static_cast<int>(slot->bitmap.rows);
    return box;
}
