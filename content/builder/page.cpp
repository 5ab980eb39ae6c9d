// Page pictures from text sources; see page.h. A source is read line by line:
//   # text / ## text        heading / subheading
//   - text                  bullet item (continues on the following lines)
//   text                    paragraph (ends at a blank line or any marked line)
//   ; text                  comment
//   @gap N, @at ROW, @height ROWS, @nopanel, @center STYLE "text", @caption text,
//   @code ... @end, @figure W H ... @end (drawing commands), @picture FILE W H (an author's
//   picture as light and shadow), @menu (the cover alone: the manifest's labels, one a row
//   of the presentation's menu).
// Each block is recorded as it is drawn: the canvas marks the rows its ink touches.
#include "page.h"

#include "canvas.h"
#include "picture_in.h"
#include "picture_scale.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "app/pages.h"

namespace {

// Also the height of the canvas page_build sets up before it knows how long the text is, and the
// upper bound of @height.
constexpr int PAGE_MAX_ROWS = 4096;  // the tallest page the builder sets

// The state of one page_build call, passed through the drawing helpers: they draw at cursor, move
// it down and append to blocks. The layout is held by reference and must outlive the writer.
struct PageWriter {
    const PageLayout& layout;
    Canvas canvas;
    std::string file;
    // Counted from 1 and kept up to date by page_build, also inside @code and @figure, so that an
    // error raised in a helper names the right source line.
    int number = 0;   // line number being read
    int cursor = 0;   // top of the next block, picture rows
    // 0 until @height sets it; page_build then takes it in place of the height worked out from the
    // cursor.
    int fixed_height = 0;
    // Cleared by @nopanel. The panel itself is toned only after the whole source is drawn, since
    // it depends on the page's height.
    bool panel = true;
    std::string picture_dir = {};            // the folder @picture names its files in
    std::vector<std::string> pictures = {};  // the files @picture read
    std::vector<PageBlock> blocks{};
};

// Finds a style for the line being read; an unknown name stops the build there, so callers need no
// check. The reference points into the layout's own map.
const PageStyle& page_style(PageWriter& writer, const std::string& name)
{
    auto found = writer.layout.styles.find(name);
    if (found == writer.layout.styles.end())
        config_fail(writer.file, writer.number, "no style '" + name + "'");
    return found->second;
}

// Binds a tone to the canvas as the callback through which text_draw sets its pixels. The writer
// is captured by reference, so the callback must not outlive it.
TextPlot page_plot(PageWriter& writer, float tone)
{
    return [&writer, tone](int x, int y, float coverage) { canvas_plot(writer.canvas, x, y, tone, coverage); };
}

// Baseline of a line whose box starts at top, the font's ink centred in the line height.
int page_baseline(const PageStyle& style, int top)
{
    // With a line height of 30, an ascent of 16 and a descent of 4, the 10 spare rows are split 5
    // and 5, and the baseline lies 5 + 16 = 21 rows below top.
    return top + (style.line_height - (style.font.ascent + style.font.descent)) / 2 + style.font.ascent;
}

// Rows that the dark halo reaches beyond its ink: canvas_finish's falloff is above 0 within
// halo_radius + 0.5 pixels.
int page_halo_reach(const PageLayout& layout)
{
    // The reach is the largest whole distance strictly below halo_radius + 0.5: a radius of 3
    // gives ceil(2.5) = 3, while 2.5 gives ceil(2.0) = 2, because at distance 3 the falloff has
    // just come down to 0.
    return static_cast<int>(std::ceil(layout.halo_radius - 0.5f));
}

// Records the block drawn since the last canvas_mark, over the rows its ink and halo touch;
// a block without ink covers no rows, at the cursor.
void page_record(PageWriter& writer, BlockKind kind, const std::string& text, int level = 0, int target = 0)
{
    const Canvas& canvas = writer.canvas;
    PageBlock block{kind, level, text, target, writer.cursor, writer.cursor};
    if (canvas.mark_top < canvas.mark_bottom) {
        const int reach = page_halo_reach(writer.layout);
        // Only the top can be limited here; the page's height is not known yet, so page_build cuts
        // both rows to it at the end.
        block.top = std::max(0, canvas.mark_top - reach);
        block.bottom = canvas.mark_bottom + reach;
    }
    writer.blocks.push_back(block);
}

// The words of a text joined by single spaces, as page_wrap sets them on their lines.
std::string page_spaced(const std::string& text)
{
    std::string spaced;
    size_t i = 0;
    while ((i = text.find_first_not_of(' ', i)) != std::string::npos) {
        // At the last word find returns npos, which the minimum turns into the text's size; the
        // next search then finds nothing and ends the loop.
        const size_t end = std::min(text.find(' ', i), text.size());
        if (!spaced.empty())
            spaced += ' ';
        spaced.append(text, i, end - i);
        i = end;
    }
    return spaced;
}

// Fills each line with as many words as fit in width, measured in the style's font. Runs of spaces
// count as one, and a text without words gives no lines at all.
std::vector<std::u32string> page_wrap(const PageStyle& style, const std::u32string& text, int width)
{
    std::vector<std::u32string> lines;
    std::u32string line;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == U' ')
            i++;
        size_t end = text.find(U' ', i);
        if (end == std::u32string::npos)
            end = text.size();
        std::u32string word = text.substr(i, end - i);
        i = end;
        // Spaces at the end of the text leave an empty word, which must not add a space to the
        // line.
        if (word.empty())
            continue;
        std::u32string trial = line.empty() ? word : line + U' ' + word;
        // A line's first word is accepted without the width test, so a word wider than the column
        // stands alone on its line, unbroken, and no empty line is pushed before it.
        if (!line.empty() && text_width(style.font, trial) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = trial;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Draws the wrapped text from the cursor down and leaves the cursor just below the last line.
// Marking the canvas before, recording the block after and adding the gap are left to the caller.
void page_text_block(PageWriter& writer, const std::string& style_name, const std::string& text, int indent,
                     bool centred)
{
    const PageStyle& style = page_style(writer, style_name);
    int left = writer.layout.margin + indent;
    // The indent narrows the column from the left only: a page 800 wide with a margin of 40 and an
    // indent of 20 gives left = 60 and width = 700.
    int width = writer.layout.width - writer.layout.margin - left;
    for (const std::u32string& line : page_wrap(style, text_utf8(text), width)) {
        // Centred lines are placed by the full page width, though they were wrapped to the column
        // between the margins.
        int x = centred ? (writer.layout.width - text_width(style.font, line)) / 2 : left;
        text_draw(style.font, x, page_baseline(style, writer.cursor), line, page_plot(writer, style.tone));
        writer.cursor += style.line_height;
    }
}

// The bullet sign is drawn before page_text_block moves the cursor, and in the same style, so it
// shares the baseline of the item's first line.
void page_bullet(PageWriter& writer, const std::string& text)
{
    const PageStyle& style = page_style(writer, "body");
    text_draw(style.font, writer.layout.margin + 4, page_baseline(style, writer.cursor), U"\u2022",
              page_plot(writer, style.tone));
    page_text_block(writer, "body", text, writer.layout.bullet_indent, false);
}

// The gap follows a block that is already recorded; page_build takes one paragraph gap off again
// when it works out the page's height.
void page_gap(PageWriter& writer)
{
    writer.cursor += writer.layout.paragraph_gap;
}

std::vector<std::string> page_words(PageWriter& writer, const std::string& text)
{
    return config_split(text, writer.file, writer.number);
}

// Wraps the words in a ConfigLine with an empty section, so that config_number can read them and
// report a bad value at the page source's own line.
double page_number(PageWriter& writer, const std::vector<std::string>& words, size_t index)
{
    ConfigLine line{writer.file, writer.number, "", words};
    return config_number(line, index);
}

// Draws one unwrapped line around a centre point and leaves the cursor alone, as a figure's
// commands place their text by coordinates.
void page_label(PageWriter& writer, const std::string& style_name, double centre_x, double centre_y,
                const std::string& text)
{
    const PageStyle& style = page_style(writer, style_name);
    std::u32string line = text_utf8(text);
    int x = static_cast<int>(std::lround(centre_x - text_width(style.font, line) / 2.0));
    // Puts the middle of the ascent and descent at centre_y: with 16 and 4 around row 100 the
    // baseline is 106, and the text spans 90 to 110.
    int baseline = static_cast<int>(std::lround(centre_y + (style.font.ascent - style.font.descent) / 2.0));
    text_draw(style.font, x, baseline, line, page_plot(writer, style.tone));
}

// Draws two strokes of 8 pixels back from the tip (x1, y1), each half a radian off the shaft. For
// an arrow pointing right they end about 7 pixels behind the tip and 3.8 above and below it.
void page_arrow_head(PageWriter& writer, double x0, double y0, double x1, double y1)
{
    const PageLayout& layout = writer.layout;
    double angle = std::atan2(y1 - y0, x1 - x0);
    for (double side : {-0.5, 0.5}) {
        double a = angle + M_PI + side;
        canvas_line(writer.canvas, x1, y1, x1 + 8 * std::cos(a), y1 + 8 * std::sin(a), layout.line_width,
                    layout.line_tone);
    }
}

// One drawing command of a figure whose top left corner is (ox, oy).
void page_figure_command(PageWriter& writer, const std::vector<std::string>& w, double ox, double oy)
{
    const PageLayout& layout = writer.layout;
    Canvas& canvas = writer.canvas;
    auto n = [&](size_t i) { return page_number(writer, w, i); };
    // For words that must be there: it stops the build at the source line before w would be read
    // past its end. Optional words are tested by w.size() instead.
    auto word = [&](size_t i) -> const std::string& {
        if (i >= w.size())
            config_fail(writer.file, writer.number, "'" + w[0] + "' needs more values");
        return w[i];
    };
    const std::string& command = w[0];
    if (command == "box" || command == "fill" || command == "frame") {
        // The corner is cut to whole pixels after the origin is added, the size by itself, so the
        // size does not vary with the position: with ox = 100, x = 10.6 and a width of 20.9 the
        // box runs from 110 to 130.
        int x0 = static_cast<int>(ox + n(1));
        int y0 = static_cast<int>(oy + n(2));
        int x1 = x0 + static_cast<int>(n(3));
        int y1 = y0 + static_cast<int>(n(4));
        if (command == "fill") {
            canvas_fill(canvas, x0, y0, x1, y1, static_cast<float>(n(5)));
            return;
        }
        // A box's fifth value is its label and the sixth its tone, so a tone without a label needs
        // an empty text before it. For a fill the fifth value is the tone.
        if (command == "box")
            canvas_fill(canvas, x0, y0, x1, y1, w.size() > 6 ? static_cast<float>(n(6)) : layout.box_tone);
        double e = layout.line_width / 2;
        canvas_line(canvas, x0 + e, y0 + e, x1 - e, y0 + e, layout.line_width, layout.line_tone);
        canvas_line(canvas, x1 - e, y0 + e, x1 - e, y1 - e, layout.line_width, layout.line_tone);
        canvas_line(canvas, x1 - e, y1 - e, x0 + e, y1 - e, layout.line_width, layout.line_tone);
        canvas_line(canvas, x0 + e, y1 - e, x0 + e, y0 + e, layout.line_width, layout.line_tone);
        if (command == "box" && w.size() > 5 && !w[5].empty())
            page_label(writer, "caption", (x0 + x1) / 2.0, (y0 + y1) / 2.0, w[5]);
    } else if (command == "line" || command == "arrow") {
        double x0 = ox + n(1), y0 = oy + n(2), x1 = ox + n(3), y1 = oy + n(4);
        canvas_line(canvas, x0, y0, x1, y1, layout.line_width, layout.line_tone);
        if (command == "arrow")
            page_arrow_head(writer, x0, y0, x1, y1);
    } else if (command == "text") {
        // The text is the third value and must be there; a fourth may name a style in place of the
        // caption style.
        page_label(writer, w.size() > 4 ? word(4) : "caption", ox + n(1), oy + n(2), word(3));
    } else if (command == "wave") {
        double x = ox + n(1), y = oy + n(2), width = n(3), height = n(4), cycles = n(5);
        double phase = w.size() > 6 ? n(6) : 0;
        double px = x, py = y + height / 2;
        // The curve is a chain of short lines, one per pixel of width; step 0 only sets the
        // starting point.
        for (int step = 0; step <= static_cast<int>(width); step++) {
            double t = step / width;
            double qx = x + step;
            // Rows grow downwards, so the sine is subtracted for a crest to point up: with a
            // height of 40 a sine of 1 gives y + 20 - 20, the top edge.
            double qy = y + height / 2 - height / 2 * std::sin(2 * M_PI * cycles * t + phase);
            if (step > 0)
                canvas_line(canvas, px, py, qx, qy, layout.line_width, layout.line_tone);
            px = qx;
            py = qy;
        }
    } else if (command == "grid") {
        double x = ox + n(1), y = oy + n(2);
        int columns = static_cast<int>(n(3)), rows = static_cast<int>(n(4));
        double cell = n(5);
        // Both ends are included, as 4 columns need 5 lines. Grid lines are 1 pixel wide, whatever
        // the layout's line width.
        for (int c = 0; c <= columns; c++)
            canvas_line(canvas, x + c * cell, y, x + c * cell, y + rows * cell, 1.0, layout.line_tone);
        for (int r = 0; r <= rows; r++)
            canvas_line(canvas, x, y + r * cell, x + columns * cell, y + r * cell, 1.0, layout.line_tone);
    } else if (command == "dot") {
        canvas_disc(canvas, ox + n(1), oy + n(2), n(3), layout.line_tone);
    } else {
        config_fail(writer.file, writer.number, "unknown drawing command '" + command + "'");
    }
}

// An author's picture set into the page as light and shadow, centred like a figure: its
// luminance (as a JPEG's Y) runs from the figures' box tone for black to their line tone
// for white, full ink over the panel with the dark rim of every ink shape around it.
void page_picture(PageWriter& writer, const std::vector<std::string>& w)
{
    const PageLayout& layout = writer.layout;
    const ConfigLine line{writer.file, writer.number, "", w};
    if (w.size() != 4)
        config_fail(writer.file, writer.number, "a page picture is: @picture FILE WIDTH HEIGHT (0 keeps the proportions)");
    const PictureIn picture = picture_in_read(line, writer.picture_dir, w[1]);
    writer.pictures.push_back(writer.picture_dir + "/" + w[1]);
    int width = config_int(line, 2);
    int height = config_int(line, 3);
    picture_in_size(line, picture, width, height);
    // Uses the width as picture_in_size leaves it, so it has to come after that call. Only the
    // width is tested here; a picture that runs too far down is caught by the row checks at the
    // end of page_build.
    if (width > layout.width)
        config_fail(writer.file, writer.number, w[1] + " would be " + std::to_string(width) +
                                                    " pixels wide; the page is " + std::to_string(layout.width));
    std::vector<uint8_t> luma(static_cast<size_t>(picture.width) * picture.height);
    for (size_t i = 0; i < luma.size(); i++) {
        const uint8_t* rgb = &picture.rgb[i * 3];
        // The weights add up to 1000 and the 500 rounds to the nearest value, so white gives
        // 255500 / 1000 = 255 and the result fits a byte.
        luma[i] = static_cast<uint8_t>((299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2] + 500) / 1000);
    }
    const std::vector<uint8_t> grey = picture_scale(luma, picture.width, picture.height, 1, width, height);
    const int left = (layout.width - width) / 2;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const float value = grey[static_cast<size_t>(y) * width + x] / 255.0f;
            // With a box tone of 40 and a line tone of 200, a grey of 128 gives 40 + 160 * 0.502,
            // about 120.
            canvas_plot(writer.canvas, left + x, writer.cursor + y,
                        layout.box_tone + (layout.line_tone - layout.box_tone) * value, 1.0f);
        }
    writer.cursor += height;
}

// A menu label centred in its row; the build stops at the label's manifest line when its ink
// and halo would leave the row or the page.
void page_menu_item(PageWriter& writer, int row_top, int row_height, const PageLabel& label)
{
    const std::string& text = label.text;
    const PageStyle& style = page_style(writer, "menu");
    std::u32string line = text_utf8(text);
    // Starting values beyond any glyph, so that the first box replaces both.
    int ink_top = 1 << 20, ink_bottom = -(1 << 20);
    // Each label is a block of its own, so it needs its own mark; the one page_build sets before
    // @menu would make every label's rows start at the first.
    canvas_mark(writer.canvas);
    for (char32_t code : line) {
        if (code == U' ')
            continue;
        // The label is measured by its own glyphs and not by the font's ascent and descent, so a
        // word without descenders is centred by what is seen.
        GlyphBox box = text_glyph_box(style.font, code);
        ink_top = std::min(ink_top, box.top);
        ink_bottom = std::max(ink_bottom, box.bottom);
    }
    // Glyph rows count from the baseline, negative above it: ink from -14 to 4 in a row 40 high
    // starting at 100 gives 100 + 11 + 14 = 125, so the ink covers rows 111 to 128 with 11 free on
    // each side.
    int baseline = row_top + (row_height - (ink_bottom - ink_top)) / 2 - ink_top;
    int reach = page_halo_reach(writer.layout);
    int first = baseline + ink_top - reach;
    // ink_bottom is the row after the last inked one, hence the -1; first and last are both rows
    // the halo touches.
    int last = baseline + ink_bottom - 1 + reach;
    int margin = writer.layout.menu_margin;
    if (first < row_top + margin || last > row_top + row_height - 1 - margin)
        config_fail(label.file, label.number, "menu label '" + text + "' does not fit its row");
    int x = (writer.layout.width - text_width(style.font, line)) / 2;
    if (x < 0)
        config_fail(label.file, label.number, "menu label '" + text + "' is wider than the page");
    text_draw(style.font, x, baseline, line, page_plot(writer, style.tone));
    page_record(writer, BlockKind::menu, text, 0, label.target);
}

// The cover's menu: each of the manifest's labels in its row of the presentation's menu;
// the picture's row r shows on client row r + 1.
void page_menu(PageWriter& writer, const std::vector<PageLabel>* menu, size_t words)
{
    // page_build passes a null menu for pages without one and clears its pointer after the first
    // @menu, so this test catches both a stray and a repeated line.
    if (!menu)
        config_fail(writer.file, writer.number, "only the cover carries the menu, once");
    if (words != 1)
        config_fail(writer.file, writer.number, "@menu takes no values: its labels are the manifest's");
    const int menu_top = menu_row_top(0) - 1;
    for (size_t row = 0; row < menu->size(); row++)
        page_menu_item(writer, menu_top + static_cast<int>(row) * MENU_ROW_HEIGHT, MENU_ROW_HEIGHT, (*menu)[row]);
    // The menu's place is fixed by the presentation and ignores the cursor; what follows in the
    // source goes on below the last row.
    writer.cursor = menu_top + static_cast<int>(menu->size()) * MENU_ROW_HEIGHT;
}

// Also strips the carriage return that getline leaves on lines ending in CR LF. A line of blanks
// alone gives an empty text, which ends a paragraph.
std::string page_trim(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return "";
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

}  // namespace

PagePicture page_build(const PageLayout& layout, const std::string& source_path, const std::string& picture_dir,
                       const std::vector<PageLabel>* menu)
{
    std::ifstream in(source_path);
    if (!in)
        content_fail("cannot open " + source_path);
    // The whole source is held, because @code and @figure run ahead through the lines by index
    // until their @end.
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);

    PageWriter writer{layout, {}, source_path};
    writer.picture_dir = picture_dir;
    // The canvas gets the full PAGE_MAX_ROWS, as the height follows from what is drawn;
    // canvas_finish later takes only the rows of the page.
    canvas_init(writer.canvas, layout.width, PAGE_MAX_ROWS, 128.0f);
    writer.cursor = layout.top;

    std::string paragraph;  // text gathered for the paragraph or bullet being read
    bool bullet = false;
    // Draws and records the gathered text, then clears it. It runs at each blank or marked line
    // and once after the last; with nothing gathered it does nothing, so several blank lines add
    // no more space than one.
    auto flush = [&]() {
        if (paragraph.empty())
            return;
        canvas_mark(writer.canvas);
        if (bullet)
            page_bullet(writer, paragraph);
        else
            page_text_block(writer, "body", paragraph, 0, false);
        page_record(writer, bullet ? BlockKind::item : BlockKind::paragraph, page_spaced(paragraph));
        page_gap(writer);
        paragraph.clear();
        bullet = false;
    };

    for (size_t index = 0; index < lines.size(); index++) {
        writer.number = static_cast<int>(index) + 1;
        std::string text = page_trim(lines[index]);
        // A comment line is skipped without a flush, so the text lines before and after it still
        // join into one paragraph.
        if (text.empty() || text[0] == ';') {
            if (text.empty())
                flush();
            continue;
        }
        // Indentation is already trimmed, so a line after a bullet continues it however it is
        // indented. A dash with no space after it, as in "-5", is plain text.
        if (text[0] != '#' && text[0] != '@' && text.rfind("- ", 0) != 0) {
            paragraph += paragraph.empty() ? text : " " + text;
            continue;
        }
        // The flush comes before the mark: it draws the previous paragraph under a mark of its
        // own, and the rows of the new block must not include that ink.
        flush();
        canvas_mark(writer.canvas);
        if (text.rfind("## ", 0) == 0) {
            page_text_block(writer, "subheading", text.substr(3), 0, false);
            page_record(writer, BlockKind::heading, page_spaced(text.substr(3)), 2);
            writer.cursor += layout.paragraph_gap / 2;
        } else if (text.rfind("# ", 0) == 0) {
            page_text_block(writer, "heading", text.substr(2), 0, false);
            page_record(writer, BlockKind::heading, page_spaced(text.substr(2)), 1);
            writer.cursor += layout.paragraph_gap / 2;
        } else if (text.rfind("- ", 0) == 0) {
            // Nothing is drawn yet; the item waits for the next flush so that the following lines
            // can join it.
            paragraph = text.substr(2);
            bullet = true;
        } else {
            std::vector<std::string> w = page_words(writer, text);
            const std::string& directive = w[0];
            if (directive == "@gap") {
                writer.cursor += static_cast<int>(page_number(writer, w, 1));
            } else if (directive == "@at") {
                // An absolute picture row, whatever stands above it, where @gap moves the cursor
                // relative to its place.
                writer.cursor = static_cast<int>(page_number(writer, w, 1));
            } else if (directive == "@height") {
                writer.fixed_height = static_cast<int>(page_number(writer, w, 1));
                if (writer.fixed_height < 1 || writer.fixed_height > PAGE_MAX_ROWS)
                    config_fail(writer.file, writer.number, "a page is 1 to " + std::to_string(PAGE_MAX_ROWS) + " rows high");
            } else if (directive == "@nopanel") {
                writer.panel = false;
            } else if (directive == "@center" && w.size() == 3) {
                // Reached only with exactly a style and a text; a @center line with another number
                // of words ends as an unknown directive. No gap is added after it.
                page_text_block(writer, w[1], w[2], 0, true);
                page_record(writer, BlockKind::line, page_spaced(w[2]));
            } else if (directive == "@caption") {
                // Takes the raw text after the 8 characters of "@caption" and not the split words,
                // so quotes and inner spaces are drawn as written.
                page_text_block(writer, "caption", page_trim(text.substr(8)), 0, true);
                page_record(writer, BlockKind::caption, page_spaced(page_trim(text.substr(8))));
                page_gap(writer);
            } else if (directive == "@picture") {
                page_picture(writer, w);
                page_record(writer, BlockKind::figure, "");
                page_gap(writer);
            } else if (directive == "@menu") {
                page_menu(writer, menu, w.size());
                // Makes a second @menu fail in page_menu and tells the check after the loop that
                // the menu has been drawn.
                menu = nullptr;
            } else if (directive == "@code" || directive == "@figure") {
                double fw = directive == "@figure" ? page_number(writer, w, 1) : 0;
                double fh = directive == "@figure" ? page_number(writer, w, 2) : 0;
                // Rounded down so that the figure's origin is a whole pixel: a figure 301 wide on
                // a page of 800 starts at 249, not 249.5.
                double ox = std::floor((layout.width - fw) / 2);
                double oy = writer.cursor;
                // Kept for the error below: when @end is missing, index has run to the end of the
                // source, and the message should name the opening line.
                size_t start = index;
                std::string code;  // the lines of code as written, one "\n" between two
                // Stops with index on the @end line, which the outer loop's own step then passes
                // over.
                for (index++; index < lines.size() && page_trim(lines[index]) != "@end"; index++) {
                    writer.number = static_cast<int>(index) + 1;
                    std::string inner = page_trim(lines[index]);
                    if (directive == "@code") {
                        // The line break depends on the position and not on code being empty, so a
                        // blank first line is kept: a blank line and then "x" give "\nx". The
                        // untrimmed line keeps its indentation.
                        code += (index == start + 1 ? "" : "\n") + lines[index];
                        const PageStyle& style = page_style(writer, "mono");
                        text_draw(style.font, layout.margin + layout.bullet_indent,
                                  page_baseline(style, writer.cursor), text_utf8(lines[index]),
                                  page_plot(writer, style.tone));
                        writer.cursor += style.line_height;
                        continue;
                    }
                    // Only figures skip blank lines and comments; in @code the branch above has
                    // already drawn them as they stand.
                    if (inner.empty() || inner[0] == ';')
                        continue;
                    page_figure_command(writer, page_words(writer, inner), ox, oy);
                }
                if (index >= lines.size())
                    config_fail(writer.file, static_cast<int>(start) + 1, directive + " without @end");
                // The cursor moves by the height declared on the @figure line, whatever its
                // commands drew. The commands need the old cursor only through oy.
                if (directive == "@figure")
                    writer.cursor += static_cast<int>(fh);
                page_record(writer, directive == "@code" ? BlockKind::code : BlockKind::figure, code);
                page_gap(writer);
            } else {
                config_fail(writer.file, writer.number, "unknown directive '" + directive + "'");
            }
        }
    }
    // The last paragraph may end with the file, without a blank line after it.
    flush();

    // Still set only if a menu was passed in and no @menu line was met.
    if (menu)
        content_fail(source_path + ": the cover has no @menu line to draw its menu at");
    if (writer.cursor > PAGE_MAX_ROWS)
        content_fail(source_path + ": the text needs more than " + std::to_string(PAGE_MAX_ROWS) + " rows");
    int height = writer.fixed_height;
    if (height == 0) {
        // Takes off the gap that closes a paragraph, adds the bottom space and rounds up to a
        // whole step: a cursor of 1010, a gap of 20, a bottom of 30 and a step of 64 give 1020,
        // then 16 * 64 = 1024.
        height = std::max(layout.min_height, writer.cursor - layout.paragraph_gap + layout.bottom);
        height = (height + layout.height_step - 1) / layout.height_step * layout.height_step;
    }
    // Rounding up can pass the canvas's end: with a step of 100, a height of 4090 becomes 4100 and
    // is cut to 4096.
    height = std::min(height, PAGE_MAX_ROWS);
    // The cursor does not tell the lowest ink after an @at, a figure drawn beyond its declared
    // height or a small @height, so the canvas's own record is tested.
    if (writer.canvas.ink_bottom > height)
        content_fail(source_path + ": the text runs past the page's " + std::to_string(height) + " rows");
    // The panel reaches halfway into the top and bottom spaces: with top 40, bottom 60 and a
    // height of 1000 it spans rows 20 to 970. It has to be toned before canvas_finish makes the
    // final grey picture.
    if (writer.panel)
        canvas_tone(writer.canvas, layout.panel_x0, layout.top / 2, layout.panel_x1, height - layout.bottom / 2,
                    layout.panel_tone, layout.panel_soft);
    PagePicture picture;
    picture.width = layout.width;
    picture.height = height;
    picture.grey = canvas_finish(writer.canvas, height, layout.halo_tone, layout.halo_radius);
    picture.pictures = writer.pictures;
    // A halo can reach past the last row, and a block without ink may lie at a cursor below it, so
    // both ends are cut to the height before the blocks are handed over.
    for (PageBlock& block : writer.blocks) {
        block.top = std::min(block.top, height);
        block.bottom = std::min(block.bottom, height);
    }
    picture.blocks = std::move(writer.blocks);
    return picture;
}

// Builds the layout from the settings' lines: single values from the page section, then one style
// for each line of the styles section, with its font looked up in the fonts section.
PageLayout page_layout(const std::vector<ConfigLine>& lines)
{
    PageLayout layout;
    // Index 1 is the first value after the key; the keys panel, halo and lines carry several
    // values on one line and are read once for each.
    auto value = [&](const char* key, size_t index = 1) { return config_number(config_one(lines, "page", key), index); };
    layout.width = static_cast<int>(value("width"));
    layout.min_height = static_cast<int>(value("min_height"));
    // At least 1, because page_build divides the height by it.
    layout.height_step = std::max(1, static_cast<int>(value("height_step")));
    layout.margin = static_cast<int>(value("margin"));
    layout.top = static_cast<int>(value("top"));
    layout.bottom = static_cast<int>(value("bottom"));
    layout.paragraph_gap = static_cast<int>(value("paragraph_gap"));
    layout.bullet_indent = static_cast<int>(value("bullet_indent"));
    layout.panel_x0 = static_cast<int>(value("panel", 1));
    layout.panel_x1 = static_cast<int>(value("panel", 2));
    layout.panel_tone = static_cast<float>(value("panel", 3));
    layout.panel_soft = static_cast<float>(value("panel", 4));
    layout.halo_tone = static_cast<float>(value("halo", 1));
    layout.halo_radius = static_cast<float>(value("halo", 2));
    layout.line_tone = static_cast<float>(value("lines", 1));
    layout.line_width = static_cast<float>(value("lines", 2));
    layout.box_tone = static_cast<float>(value("box"));
    layout.menu_margin = static_cast<int>(value("menu_margin"));
    for (const ConfigLine& line : lines) {
        if (line.section != "styles")
            continue;
        // Word 1 of a style line is the key of a fonts line, so several styles can share one font
        // entry. Word 2 goes to text_font with that entry's first value; words 3 and 4 are the
        // line height and the tone.
        const ConfigLine& font = config_one(lines, "fonts", config_word(line, 1));
        PageStyle style;
        style.font = text_font(config_word(font, 1), config_int(line, 2));
        style.line_height = config_int(line, 3);
        style.tone = static_cast<float>(config_number(line, 4));
        // Assigned by name, so of two style lines with the same name the later one holds.
        layout.styles[line.words[0]] = style;
    }
    return layout;
}
