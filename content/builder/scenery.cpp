// Procedural pictures; see scenery.h. Every pattern repeats over the picture's own size,
// so wrapping backgrounds and water tile without a seam.
#include "scenery.h"

#include "jpeg_out.h"
#include "noise.h"
#include "picture_in.h"
#include "picture_scale.h"

#include "image/jpeg.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns sections of configuration lines into JPEG files. A drawn background or loading band is
// parsed into a Recipe, which is rendered pixel by pixel: noise picks a colour from the ramp,
// caustic light is added, and grout, stripes and vertical light then darken or brighten it. Water
// maps noise straight to grey, and a section with a `picture` line takes an author's file instead,
// scaled if needed. The colours stay floating point until scenery_byte rounds them.
struct Size {
    int width, height;
};

Size scenery_size(const std::vector<ConfigLine>& lines, const std::string& section)
{
    const ConfigLine& line = config_one(lines, section, "size");
    Size size{config_int(line, 1), config_int(line, 2)};
    // Later steps divide by the width and height and size their buffers from them, so zero and
    // negative sizes stop here.
    if (size.width <= 0 || size.height <= 0)
        config_fail(line.file, line.number, "a picture needs a positive size");
    return size;
}

// Reads words 1 to 5 of a line as cells across, cells down, octaves, gain and seed. The period is
// the picture's own size, which is what makes the noise meet itself at the edges.
NoiseField scenery_noise(const ConfigLine& line, Size size)
{
    NoiseField field;
    field.period_x = size.width;
    field.period_y = size.height;
    field.cells_x = config_int(line, 1);
    field.cells_y = config_int(line, 2);
    field.octaves = config_int(line, 3);
    field.gain = config_number(line, 4);
    // A negative seed is allowed: the cast wraps it modulo 2 to the 32nd, so -1 becomes
    // 4294967295.
    field.seed = static_cast<uint32_t>(config_int(line, 5));
    if (field.cells_x <= 0 || field.cells_y <= 0 || field.octaves <= 0)
        config_fail(line.file, line.number, "noise needs positive cells and octaves");
    return field;
}

// Reads the words after the keyword in pairs, a stop and its colour, into two lists kept at equal
// length. A line with two stops has them at words 1 and 3 and their colours at words 2 and 4.
Ramp scenery_ramp(const ConfigLine& line)
{
    Ramp ramp;
    for (size_t i = 1; i < line.words.size(); i += 2) {
        float rgb[3];
        ramp.stops.push_back(config_number(line, i));
        config_colour(line, i + 1, rgb);
        ramp.rgb.push_back({rgb[0], rgb[1], rgb[2]});
        // Equal neighbouring stops pass; only a stop below the one before it is refused.
        if (ramp.stops.size() > 1 && ramp.stops.back() < ramp.stops[ramp.stops.size() - 2])
            config_fail(line.file, line.number, "ramp stops must ascend");
    }
    if (ramp.stops.empty())
        config_fail(line.file, line.number, "a ramp needs at least one stop");
    return ramp;
}

const std::string& scenery_file(const std::vector<ConfigLine>& lines, const std::string& section)
{
    return config_word(config_one(lines, section, "file"), 1);
}

int scenery_quality(const std::vector<ConfigLine>& lines, const std::string& section)
{
    return config_int(config_one(lines, section, "quality"), 1);
}

// Rounds to the nearest whole number and holds it to a byte: 254.6 gives 255, 300 gives 255 and -3
// gives 0. Callers may therefore overshoot while mixing colours.
uint8_t scenery_byte(double value)
{
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// Colour of pixel (x, y) of a background from its recipe lines.
struct Recipe {
    Size size;
    NoiseField base;
    Ramp ramp;
    bool has_caustic = false;
    NoiseField caustic;
    double caustic_strength = 0;
    // The defaults from here on change nothing: tile 0 and stripes_strength 0 skip their steps,
    // and a shade or light of 1 multiplies by one. A section without these lines keeps its plain
    // ramp colours.
    int tile = 0, grout = 0;
    double grout_shade = 1;
    double grout_soft = 0;  // pixels over which a grout line fades out on either side
    double light_top = 1, light_bottom = 1;
    double stripes_x = 0, stripes_y = 0, stripes_strength = 0;
};

// How much of the grout's shade pixel (x, y) takes: 1 on a grout line, 0 on a tile, and in
// between within grout_soft pixels of a line, smoothly. Grout lines sit half a tile in from
// the edges, so the picture's wrap falls inside a row of tiles rather than on a line.
double scenery_grout(const Recipe& recipe, int x, int y)
{
    // With a tile of 64 and a grout of 4, half is 32, so pixels 32 to 35 lie on the first line and
    // pixel 31 has at = 63.5, half a pixel before it.
    const int half = recipe.tile / 2;
    double weight = 0;
    for (int along : {x, y}) {
        // The pixel's centre within its tile, whose line covers 0 ... grout, and its
        // distance from that line or the next tile's.
        const double at = (along + half) % recipe.tile + 0.5;
        // The second distance reaches forward to the next tile's line, so the fade works on both
        // sides of a line.
        const double outside = at < recipe.grout ? 0 : std::min(at - recipe.grout, recipe.tile - at);
        double near = outside == 0 ? 1 : 0;
        if (outside > 0 && recipe.grout_soft > 0) {
            near = std::clamp(1 - outside / recipe.grout_soft, 0.0, 1.0);
            // Smoothstep, which levels off at both ends. Half a pixel from a line with grout_soft
            // 2, near is 0.75 and becomes about 0.84.
            near = near * near * (3 - 2 * near);
        }
        // The larger weight wins, so a crossing of two lines is no darker than one line.
        weight = std::max(weight, near);
    }
    return weight;
}

// Works out one colour from the recipe and the position alone, so pixels do not depend on each
// other. The result may pass 255 and is left for scenery_byte to clamp.
void scenery_pixel(const Recipe& recipe, int x, int y, float rgb[3])
{
    ramp_colour(recipe.ramp, noise_at(recipe.base, x, y), rgb);
    double shade = 1;
    if (recipe.has_caustic) {
        // Noise of 0.5 gives a ridge of 1, falling to 0 at noise 0 and 1. The sixth power thins it
        // to narrow bright lines: a ridge of 0.8 leaves about 0.26.
        double ridge = 1 - std::fabs(2 * noise_at(recipe.caustic, x, y) - 1);
        double glow = std::pow(ridge, 6) * recipe.caustic_strength;
        // Moves each channel towards 255 by the share glow, so up to a strength of 1 it cannot
        // overshoot white.
        for (int c = 0; c < 3; c++)
            rgb[c] = static_cast<float>(rgb[c] + (255 - rgb[c]) * glow);
    }
    // A grout_shade of 0.8 at half weight multiplies the colour by 0.9.
    if (recipe.tile > 0)
        shade *= 1 + (recipe.grout_shade - 1) * scenery_grout(recipe, x, y);
    // stripes_x and stripes_y count the waves across the whole width and height. They are read as
    // integers, so the pattern ends where it began and tiles.
    if (recipe.stripes_strength != 0)
        shade *= 1 + recipe.stripes_strength * std::sin(2 * M_PI * (recipe.stripes_x * x / recipe.size.width +
                                                                     recipe.stripes_y * y / recipe.size.height));
    // Runs from 0 on the top row to 1 on the bottom one; a picture one row high would divide by
    // zero and takes the top light.
    double t = recipe.size.height > 1 ? double(y) / (recipe.size.height - 1) : 0;
    shade *= recipe.light_top + (recipe.light_bottom - recipe.light_top) * t;
    for (int c = 0; c < 3; c++)
        rgb[c] = static_cast<float>(rgb[c] * shade);
}

// Size, noise and ramp are taken with config_one, while the other lines are optional and looped
// over. Should one be repeated, its last values stand. The size comes first because the noise
// fields take their period from it.
Recipe scenery_recipe(const std::vector<ConfigLine>& lines, const std::string& section)
{
    Recipe recipe;
    recipe.size = scenery_size(lines, section);
    recipe.base = scenery_noise(config_one(lines, section, "noise"), recipe.size);
    recipe.ramp = scenery_ramp(config_one(lines, section, "ramp"));
    for (const ConfigLine* line : config_find(lines, section, "caustic")) {
        recipe.has_caustic = true;
        recipe.caustic = scenery_noise(*line, recipe.size);
        // The strength follows the five noise words that scenery_noise reads from the same line.
        recipe.caustic_strength = config_number(*line, 6);
    }
    for (const ConfigLine* line : config_find(lines, section, "tiles")) {
        recipe.tile = config_int(*line, 1);
        recipe.grout = config_int(*line, 2);
        recipe.grout_shade = config_number(*line, 3);
        recipe.grout_soft = line->words.size() > 4 ? config_number(*line, 4) : 0;
        // The test for a positive tile comes first, as a remainder by zero is undefined. Whole
        // tiles must fit both sides, or the grout would break where the picture wraps.
        if (recipe.tile <= 0 || recipe.size.width % recipe.tile != 0 || recipe.size.height % recipe.tile != 0)
            config_fail(line->file, line->number, "the tile size must divide the picture's size");
    }
    for (const ConfigLine* line : config_find(lines, section, "light")) {
        recipe.light_top = config_number(*line, 1);
        recipe.light_bottom = config_number(*line, 2);
    }
    for (const ConfigLine* line : config_find(lines, section, "stripes")) {
        recipe.stripes_x = config_int(*line, 1);
        recipe.stripes_y = config_int(*line, 2);
        recipe.stripes_strength = config_number(*line, 3);
    }
    return recipe;
}

std::vector<uint8_t> scenery_render(const Recipe& recipe)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(recipe.size.width) * recipe.size.height * 3);
    for (int y = 0; y < recipe.size.height; y++)
        for (int x = 0; x < recipe.size.width; x++) {
            float colour[3];
            scenery_pixel(recipe, x, y, colour);
            size_t i = (static_cast<size_t>(y) * recipe.size.width + x) * 3;
            for (int c = 0; c < 3; c++)
                rgb[i + c] = scenery_byte(colour[c]);
        }
    return rgb;
}

// A background of the author's own picture: the file its `picture` line names, at the size
// of its `size` line (0 on one side keeps the proportions) or at its own without one.
void scenery_picture(const std::vector<ConfigLine>& lines, const std::string& section, const std::string& source_dir,
                     const std::string& out_dir)
{
    // Recipe lines such as noise or ramp would have no effect on an author's picture, so they stop
    // the build instead of being ignored.
    for (const ConfigLine& line : lines)
        if (line.section == section && line.words[0] != "file" && line.words[0] != "picture" &&
            line.words[0] != "size" && line.words[0] != "quality")
            config_fail(line.file, line.number, "a picture background takes file, picture, size and quality lines, not '" +
                                                    line.words[0] + "'");
    const ConfigLine& line = config_one(lines, section, "picture");
    const PictureIn picture = picture_in_read(line, source_dir, config_word(line, 1));
    const std::vector<const ConfigLine*> sizes = config_find(lines, section, "size");
    // Without a size line, faults are reported at the picture line, and the two zeros below ask
    // picture_in_size for the picture's own size.
    const ConfigLine& size_line = sizes.empty() ? line : *sizes.front();
    int width = sizes.empty() ? 0 : config_int(size_line, 1);
    int height = sizes.empty() ? 0 : config_int(size_line, 2);
    picture_in_size(size_line, picture, width, height);
    // Checked once the zeros are resolved, since a side worked out from the proportions can pass
    // the limit too, and before scaling allocates anything of that size.
    if (width > JPEG_DIMENSION_LIMIT || height > JPEG_DIMENSION_LIMIT)
        config_fail(size_line.file, size_line.number,
                    config_word(line, 1) + " would be " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels; the engine shows backgrounds of at most " + std::to_string(JPEG_DIMENSION_LIMIT) +
                        " a side");
    // At an unchanged size the pixels are copied as read, without the scaler.
    std::vector<uint8_t> rgb = width == picture.width && height == picture.height
                                   ? picture.rgb
                                   : picture_scale(picture.rgb, picture.width, picture.height, 3, width, height);
    jpeg_out_rgb(out_dir + "/" + scenery_file(lines, section), width, height, rgb, scenery_quality(lines, section));
}

}  // namespace

// Writes a grey height picture in which noise 0 becomes the range's first number and noise 1 its
// second. A range of 50 to 200 puts noise 0.5 at 125; a first number above the second turns
// heights upside down.
void scenery_water(const std::vector<ConfigLine>& lines, const std::string& section, const std::string& out_dir)
{
    Size size = scenery_size(lines, section);
    NoiseField field = scenery_noise(config_one(lines, section, "noise"), size);
    const ConfigLine& range = config_one(lines, section, "range");
    double low = config_number(range, 1);
    double high = config_number(range, 2);
    std::vector<uint8_t> grey(static_cast<size_t>(size.width) * size.height);
    for (int y = 0; y < size.height; y++)
        for (int x = 0; x < size.width; x++)
            grey[static_cast<size_t>(y) * size.width + x] = scenery_byte(low + (high - low) * noise_at(field, x, y));
    jpeg_out_grey(out_dir + "/" + scenery_file(lines, section), size.width, size.height, grey,
                  scenery_quality(lines, section));
}

std::vector<std::string> scenery_background(const std::vector<ConfigLine>& lines, const std::string& section,
                                            const std::string& source_dir, const std::string& out_dir)
{
    // One `picture` line decides the kind of background. Only that kind returns a path, the
    // author's file, so that the caller can list what was read; a drawn background returns an
    // empty list.
    if (!config_find(lines, section, "picture").empty()) {
        scenery_picture(lines, section, source_dir, out_dir);
        return {source_dir + "/" + config_word(config_one(lines, section, "picture"), 1)};
    }
    Recipe recipe = scenery_recipe(lines, section);
    jpeg_out_rgb(out_dir + "/" + scenery_file(lines, section), recipe.size.width, recipe.size.height,
                 scenery_render(recipe), scenery_quality(lines, section));
    return {};
}

// Renders the section like a drawn background, then sets its label in the middle. The label line
// gives a style name, the text and the ink colour, in that order; the style must be one of the
// layout's.
void scenery_loading(const std::vector<ConfigLine>& lines, const PageLayout& layout, const std::string& out_dir)
{
    const std::string section = "loading";
    Recipe recipe = scenery_recipe(lines, section);
    std::vector<uint8_t> rgb = scenery_render(recipe);
    const ConfigLine& label = config_one(lines, section, "label");
    auto style = layout.styles.find(config_word(label, 1));
    if (style == layout.styles.end())
        config_fail(label.file, label.number, "no style '" + label.words[1] + "' in the layout");
    float ink[3];
    config_colour(label, 3, ink);
    std::u32string text = text_utf8(config_word(label, 2));
    const FontFace& font = style->second.font;
    int x = (recipe.size.width - text_width(font, text)) / 2;
    // Centres the span from ascent to descent: with a height of 60, ascent 20 and descent 6 the
    // baseline is 37, leaving 17 rows free above and below.
    int baseline = (recipe.size.height + font.ascent - font.descent) / 2;
    int width = recipe.size.width;
    int height = recipe.size.height;
    text_draw(font, x, baseline, text, [&](int px, int py, float coverage) {
        // A label wider or taller than the band is clipped here; without the test its pixels would
        // be written outside the buffer or into a neighbouring row.
        if (px < 0 || py < 0 || px >= width || py >= height)
            return;
        size_t i = (static_cast<size_t>(py) * width + px) * 3;
        // Blends from the background already there towards the ink by coverage: 40 under an ink of
        // 200 at coverage 0.5 becomes 120.
        for (int c = 0; c < 3; c++)
            rgb[i + c] = scenery_byte(rgb[i + c] + (ink[c] - rgb[i + c]) * coverage);
    });
    jpeg_out_rgb(out_dir + "/" + scenery_file(lines, section), width, height, rgb, scenery_quality(lines, section));
}
