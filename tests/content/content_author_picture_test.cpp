// An author's own pictures: every kind of PNG and JPEG made here (with libpng and the
// tests' libjpeg-turbo encoder), read by the builder, written as its baseline JPEG and
// decoded by the engine's decoder, gives the source's pixels back within the two JPEG
// steps' loss; a picture brought to another size keeps a smooth gradient where it falls.
#include "support/jpeg_encode.h"
#include "support/temp_dir.h"

#include "image/image.h"
#include "jpeg_out.h"
#include "picture_in.h"
#include "picture_scale.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Runs a small computed gradient through the picture path and compares what comes out, sample by
// sample, with values worked out by formula. A Case pairs a function that writes a source file
// with one that gives the expected colour; the parameterised test carries it through reading, the
// built JPEG and decoding, and measure() totals the differences. The scaling test leaves out the
// JPEG step and holds picture_scale to the same gradient at fractional positions. Some files are
// named relative to the working directory and some through the TempWorkDir's path, so a
// TempWorkDir must exist before anything is written.
constexpr int WIDTH = 60;
// The formulas below bound both sizes: the CMYK inks need every colour to be at most 255 - INK_K =
// 225, and red reaches 226 at x = 62, while the alpha 255 - 5 * y turns negative at y = 52.
constexpr int HEIGHT = 40;

struct Rgb {
    int r, g, b;
};

// The smooth source every case is made from.
Rgb source_pixel(int x, int y)
{
    // Over 60 x 40 pixels red runs 40 to 217, green 30 to 186 and blue 43 to 200, so the casts to
    // bytes elsewhere lose nothing.
    return {40 + 3 * x, 30 + 4 * y, 200 - 2 * x - y};
}

// A PNG of `channels` samples a pixel (`depth` bits each, one sample a value in `samples`)
// of colour type `type`, with a palette and its alphas for PNG_COLOR_TYPE_PALETTE.
struct PngSource {
    int type;
    int depth;
    bool interlaced = false;
    std::vector<png_color> palette = {};
    std::vector<png_byte> alphas = {};
};

// `channels` has to agree with the colour type (1 for grey or palette, 2 for grey with alpha, 3
// for RGB, 4 for RGBA), because libpng works out the row length from the type while the buffer
// here is sized from `channels`.
void png_write(const std::string& path, const PngSource& png_source, int channels, const std::vector<int>& samples)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, WIDTH, HEIGHT, png_source.depth, png_source.type,
                 png_source.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette and its alphas must be set before png_write_info, which writes their chunks
    // ahead of the image data.
    if (!png_source.palette.empty())
        png_set_PLTE(png, info, png_source.palette.data(), static_cast<int>(png_source.palette.size()));
    if (!png_source.alphas.empty())
        png_set_tRNS(png, info, png_source.alphas.data(), static_cast<int>(png_source.alphas.size()), nullptr);
    png_write_info(png, info);
    // The buffer holds one sample a byte even at depth 4; packing makes libpng squeeze two of them
    // into each byte. Without it the rows would be taken as already packed.
    if (png_source.depth < 8)
        png_set_packing(png);
    const int bytes = png_source.depth == 16 ? 2 : 1;
    std::vector<png_byte> rows(size_t(WIDTH) * HEIGHT * channels * bytes);
    for (size_t i = 0; i < samples.size(); i++) {
        if (bytes == 2) {
            // PNG stores 16-bit samples with the high byte first, whatever the machine's own
            // order.
            rows[2 * i] = png_byte(samples[i] >> 8);
            rows[2 * i + 1] = png_byte(samples[i] & 0xFF);
        } else {
            rows[i] = png_byte(samples[i]);
        }
    }
    std::vector<png_bytep> pointers;
    // The pointers lead into `rows`, which must not be resized before the image is written.
    for (int y = 0; y < HEIGHT; y++)
        pointers.push_back(rows.data() + size_t(y) * WIDTH * channels * bytes);
    // png_write_image goes through all the Adam7 passes itself when the header asks for
    // interlacing, so the same full rows serve both kinds.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

struct Case {
    const char* name;
    std::function<void(const std::string& path)> write;
    std::function<Rgb(int x, int y)> expected;
    double mean_error;  // the mean of |built - expected| over every sample, at most
    int worst_error;    // and its largest
};

// gtest finds this by argument lookup and prints the case's name in its messages in place of the
// struct's raw bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

std::string case_name(const testing::TestParamInfo<Case>& info)
{
    // gtest uses this as the last part of the test's name, so each name must be unique and made of
    // letters, digits and underscores.
    return info.param.name;
}

// Samples of every pixel from the top, `per_pixel` values each.
std::vector<int> samples_of(int per_pixel, const std::function<void(int x, int y, int* out)>& pixel)
{
    std::vector<int> samples(size_t(WIDTH) * HEIGHT * per_pixel);
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++)
            pixel(x, y, &samples[(size_t(y) * WIDTH + x) * per_pixel]);
    return samples;
}

void write_png_rgb(const std::string& path, int depth, bool interlaced)
{
    // Multiplying by 257 repeats an 8-bit value in both bytes, so 255 becomes 65535. The extra x %
    // 100 is at most 59, under half a step of 257: at x = 59 red is 217 * 257 + 59 = 55828, which
    // rounds back to 217, though its high byte alone is 218.
    const int scale = depth == 16 ? 257 : 1;
    png_write(path, {PNG_COLOR_TYPE_RGB, depth, interlaced}, 3, samples_of(3, [&](int x, int y, int* out) {
                  const Rgb c = source_pixel(x, y);
                  out[0] = c.r * scale + (depth == 16 ? x % 100 : 0);  // low bits that the rounding drops
                  out[1] = c.g * scale;
                  out[2] = c.b * scale;
              }));
}

Rgb grey_expected(int x, int y)
{
    // The grey cases take the red channel as their grey level, so their writers and this function
    // must use the same one.
    const int g = source_pixel(x, y).r;
    return {g, g, g};
}

Rgb alpha_expected(int x, int y)
{
    const Rgb c = source_pixel(x, y);
    // Alpha falls from 255 in the top row to 60 in the last. Adding 127 before the division rounds
    // to nearest: at x = 1, y = 10 red is 43 and alpha 205, and 8815 / 255 = 34.57 gives 35.
    const int a = 255 - 5 * y;
    return {(c.r * a + 127) / 255, (c.g * a + 127) / 255, (c.b * a + 127) / 255};
}

// A palette of one colour a column, and the alphas that tRNS gives each.
std::vector<png_color> palette_colours()
{
    std::vector<png_color> palette;
    for (int x = 0; x < WIDTH; x++) {
        // Entry x has the colour of column x in the middle row, so a picture whose index is x
        // shows the same gradient in every row.
        const Rgb c = source_pixel(x, HEIGHT / 2);
        palette.push_back({png_byte(c.r), png_byte(c.g), png_byte(c.b)});
    }
    return palette;
}

int palette_alpha(int x)
{
    // Runs from 255 at the first column to 78 at the last, so each palette entry has its own
    // alpha.
    return 255 - 3 * x;
}

void write_jpeg(const std::string& path, JpegEncodeOptions options, const std::function<void(int, int, uint8_t*)>& pixel)
{
    // `options` is a copy, so the size and quality set here override the caller's, while its
    // sampling, colour and progressive settings stand.
    options.width = WIDTH;
    options.height = HEIGHT;
    options.quality = 95;
    // Grey pictures are passed with three samples a pixel as well, so a grey pixel function must
    // fill all three.
    const int per_pixel = options.cmyk ? 4 : 3;
    std::vector<uint8_t> samples(size_t(WIDTH) * HEIGHT * per_pixel);
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++)
            pixel(x, y, &samples[(size_t(y) * WIDTH + x) * per_pixel]);
    write_file(path, jpeg_encode(samples, options));
}

void source_rgb(int x, int y, uint8_t* out)
{
    const Rgb c = source_pixel(x, y);
    out[0] = uint8_t(c.r);
    out[1] = uint8_t(c.g);
    out[2] = uint8_t(c.b);
}

// CMYK inks whose paper colour, each ink darkened by K, is the source: K a fixed 30.
constexpr int INK_K = 30;
void cmyk_inks(int x, int y, uint8_t* out, bool inverted)
{
    const Rgb c = source_pixel(x, y);
    // Inverts the paper formula (255 - ink) * (255 - K) / 255. Red 40 gives 40 * 255 / 225 = 45
    // and so ink 210; back again, 45 * 225 / 255 = 39.7, within one step of the source. The
    // integer divisions cost up to about that much.
    const int inks[4] = {255 - c.r * 255 / (255 - INK_K), 255 - c.g * 255 / (255 - INK_K),
                         255 - c.b * 255 / (255 - INK_K), INK_K};
    for (int i = 0; i < 4; i++)
        out[i] = uint8_t(inverted ? 255 - inks[i] : inks[i]);
}

JpegEncodeOptions jpeg_sampling(int h, int v)
{
    JpegEncodeOptions options;
    options.sampling_h = h;
    options.sampling_v = v;
    return options;
}

JpegEncodeOptions jpeg_with(bool progressive, bool cmyk, bool adobe_marker)
{
    // CMYK is encoded with no subsampling, the other pictures with 2 x 2.
    JpegEncodeOptions options = jpeg_sampling(cmyk ? 1 : 2, cmyk ? 1 : 2);
    options.progressive = progressive;
    options.cmyk = cmyk;
    options.adobe_marker = adobe_marker;
    return options;
}

JpegEncodeOptions jpeg_grey()
{
    JpegEncodeOptions options = jpeg_sampling(1, 1);
    options.grey = true;
    return options;
}

// The limits follow how much each route loses: a PNG source is exact, so only the built JPEG adds
// error, while a JPEG source has been through the encoder once already and is allowed more. The
// CMYK cases also carry the rounding of their inks.
const Case CASES[] = {
    {"PngRgb8", [](const std::string& p) { write_png_rgb(p, 8, false); }, source_pixel, 2.5, 16},
    {"PngRgb16", [](const std::string& p) { write_png_rgb(p, 16, false); }, source_pixel, 2.5, 16},
    {"PngRgbInterlaced", [](const std::string& p) { write_png_rgb(p, 8, true); }, source_pixel, 2.5, 16},
    {"PngGrey8",
     [](const std::string& p) {
         png_write(p, {PNG_COLOR_TYPE_GRAY, 8}, 1,
                   samples_of(1, [](int x, int y, int* out) { out[0] = source_pixel(x, y).r; }));
     },
     grey_expected, 1.0, 8},
    {"PngGrey16Interlaced",
     [](const std::string& p) {
         png_write(p, {PNG_COLOR_TYPE_GRAY, 16, true}, 1,
                   samples_of(1, [](int x, int y, int* out) { out[0] = source_pixel(x, y).r * 257; }));
     },
     grey_expected, 1.0, 8},
    {"PngGrey4",
     [](const std::string& p) {
         png_write(p, {PNG_COLOR_TYPE_GRAY, 4}, 1,
                   samples_of(1, [](int x, int y, int* out) { out[0] = source_pixel(x, y).r >> 4; }));
     },
     [](int x, int y) {
         // Four bits widen to eight by a factor of 17, since 15 * 17 = 255. Red 100 is stored as 6
         // and comes back as 102, so the expected value is built from the stored level and not
         // from the source.
         const int g = (source_pixel(x, y).r >> 4) * 17;
         return Rgb{g, g, g};
     },
     1.5, 16},
    {"PngPalette",
     [](const std::string& p) {
         png_write(p, {PNG_COLOR_TYPE_PALETTE, 8, false, palette_colours()}, 1,
                   samples_of(1, [](int x, int, int* out) { out[0] = x; }));
     },
     [](int x, int) { return source_pixel(x, HEIGHT / 2); }, 2.5, 16},
    {"PngPaletteTransparent",
     [](const std::string& p) {
         std::vector<png_byte> alphas;
         for (int x = 0; x < WIDTH; x++)
             alphas.push_back(png_byte(palette_alpha(x)));
         png_write(p, {PNG_COLOR_TYPE_PALETTE, 8, false, palette_colours(), alphas}, 1,
                   samples_of(1, [](int x, int, int* out) { out[0] = x; }));
     },
     [](int x, int) {
         const Rgb c = source_pixel(x, HEIGHT / 2);
         const int a = palette_alpha(x);
         return Rgb{(c.r * a + 127) / 255, (c.g * a + 127) / 255, (c.b * a + 127) / 255};
     },
     2.5, 16},
    {"PngRgbaOverBlack",
     [](const std::string& p) {
         png_write(p, {PNG_COLOR_TYPE_RGBA, 8}, 4, samples_of(4, [](int x, int y, int* out) {
                       const Rgb c = source_pixel(x, y);
                       out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = 255 - 5 * y;
                   }));
     },
     alpha_expected, 2.5, 16},
    {"PngGreyAlpha16",
     [](const std::string& p) {
         // Both samples are exact multiples of 257, so they reduce to the 8-bit grey and alpha
         // used in the expected value without rounding.
         png_write(p, {PNG_COLOR_TYPE_GRAY_ALPHA, 16}, 2, samples_of(2, [](int x, int y, int* out) {
                       out[0] = source_pixel(x, y).r * 257, out[1] = (255 - 5 * y) * 257;
                   }));
     },
     [](int x, int y) {
         const int g = (source_pixel(x, y).r * (255 - 5 * y) + 127) / 255;
         return Rgb{g, g, g};
     },
     1.0, 8},
    {"JpegBaseline420", [](const std::string& p) { write_jpeg(p, jpeg_sampling(2, 2), source_rgb); }, source_pixel, 3.0,
     20},
    {"Jpeg444", [](const std::string& p) { write_jpeg(p, jpeg_sampling(1, 1), source_rgb); }, source_pixel, 3.0, 20},
    {"Jpeg422", [](const std::string& p) { write_jpeg(p, jpeg_sampling(2, 1), source_rgb); }, source_pixel, 3.0, 20},
    {"JpegGrey",
     [](const std::string& p) {
         write_jpeg(p, jpeg_grey(), [](int x, int y, uint8_t* out) {
             out[0] = out[1] = out[2] = uint8_t(source_pixel(x, y).r);
         });
     },
     grey_expected, 1.5, 12},
    {"JpegProgressive", [](const std::string& p) { write_jpeg(p, jpeg_with(true, false, false), source_rgb); },
     source_pixel, 3.0, 20},
    {"JpegCmykAdobeInverted",
     [](const std::string& p) {
         // By Adobe's convention, CMYK samples in a file with its marker are stored inverted, so
         // this case sets the marker and inverts the inks; the plain case below does neither.
         // Changing one without the other would give a wrong picture.
         write_jpeg(p, jpeg_with(false, true, true), [](int x, int y, uint8_t* out) { cmyk_inks(x, y, out, true); });
     },
     source_pixel, 3.5, 24},
    {"JpegCmykPlainProgressive",
     [](const std::string& p) {
         write_jpeg(p, jpeg_with(true, true, false), [](int x, int y, uint8_t* out) { cmyk_inks(x, y, out, false); });
     },
     source_pixel, 3.5, 24},
};

// The engine's decode of what the builder wrote for `picture` at its own size or another.
struct Decoded {
    // Owned here so that it is released however the test body ends, an early return from a failed
    // ASSERT included.
    Image* image;
    ~Decoded() { image_free(image); }
};

Image* build_and_decode(const PictureIn& picture, int width, int height)
{
    // A picture already at the wanted size skips picture_scale, so its pixels reach the encoder
    // untouched.
    const std::vector<uint8_t> rgb = width == picture.width && height == picture.height
                                         ? picture.rgb
                                         : picture_scale(picture.rgb, picture.width, picture.height, 3, width, height);
    jpeg_out_rgb("built.jpg", width, height, rgb, 95);
    return image_load("built.jpg", IMAGE_RGB);
}

// |decoded - expected| over every sample of the picture: its mean and its largest.
void measure(const Image* image, const std::function<Rgb(int, int)>& expected, double& mean, int& worst)
{
    // `image` must be non-null, non-empty and three bytes a pixel with no padding between rows.
    // Both results are overwritten, so the caller's starting values do not matter.
    double sum = 0;
    worst = 0;
    for (int y = 0; y < image->height; y++)
        for (int x = 0; x < image->width; x++) {
            const Rgb want = expected(x, y);
            const uint8_t* got = image->pixels + (size_t(y) * image->width + x) * 3;
            // The bytes are promoted to int before the subtraction, so a decoded value below the
            // expected one gives a negative difference for abs and does not wrap.
            for (const int error : {std::abs(got[0] - want.r), std::abs(got[1] - want.g), std::abs(got[2] - want.b)}) {
                sum += error;
                worst = std::max(worst, error);
            }
        }
    mean = sum / (3.0 * image->width * image->height);
}

// gtest constructs a new fixture for each case, so `dir` is made anew before the source is
// written.
class ContentAuthorPicture : public testing::TestWithParam<Case> {
protected:
    TempWorkDir dir;  // the tracked memory writes its marker files here
};

TEST_P(ContentAuthorPicture, ComesBackThroughTheEnginesDecoder)
{
    const Case& c = GetParam();
    // The file name has no extension, so the name tells the reader nothing about the picture's
    // format.
    c.write((dir.path() / "source").string());
    const ConfigLine line{"backgrounds.txt", 1, "", {"picture", "source"}};
    const PictureIn picture = picture_in_read(line, dir.path().string(), "source");
    // The size is settled first: with any other size build_and_decode would rescale the picture,
    // and the comparison would then blame the colours.
    ASSERT_EQ(picture.width, WIDTH);
    ASSERT_EQ(picture.height, HEIGHT);
    Decoded decoded{build_and_decode(picture, WIDTH, HEIGHT)};
    // Has to stop the test, as measure reads through the pointer.
    ASSERT_NE(decoded.image, nullptr);
    double mean = 0;
    int worst = 0;
    measure(decoded.image, c.expected, mean, worst);
    EXPECT_LE(mean, c.mean_error);
    EXPECT_LE(worst, c.worst_error);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ContentAuthorPicture, testing::ValuesIn(CASES), case_name);

// A linear gradient stays linear under both ways of scaling, where a pixel shrinks to a whole
// number of source pixels or grows: each output pixel takes the source's value at its
// centre (held at the edges where the picture grows), to the rounding. Any other shrinking
// keeps a flat picture flat.
TEST(ContentAuthorPictureScale, ShrinksAndGrowsAGradientInPlace)
{
    TempWorkDir dir;
    write_png_rgb("source.png", 8, false);
    const ConfigLine line{"backgrounds.txt", 1, "", {"size", "0", "0"}};
    const PictureIn picture = picture_in_read(line, dir.path().string(), "source.png");
    // A zero asks for that side to follow the picture's proportions, and two zeros keep its own
    // size: 97 x 0 gives 97 * 40 / 60 = 64.67, so 65 rows. The 15 x 64 entry shrinks one way by a
    // whole factor of 4 while growing the other.
    const struct {
        int width, height;  // as a size line asks
        int built_width, built_height;
    } sizes[] = {{30, 20, 30, 20}, {150, 100, 150, 100}, {30, 0, 30, 20}, {0, 80, 120, 80}, {0, 0, 60, 40},
                 {15, 64, 15, 64}, {12, 10, 12, 10}, {97, 0, 97, 65}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        // Copies, because picture_in_size replaces the zeros in place.
        int width = size.width, height = size.height;
        picture_in_size(line, picture, width, height);
        ASSERT_EQ(width, size.built_width);
        ASSERT_EQ(height, size.built_height);
        const std::vector<uint8_t> scaled = picture_scale(picture.rgb, WIDTH, HEIGHT, 3, width, height);
        ASSERT_EQ(scaled.size(), size_t(width) * height * 3);
        // Maps the centre of an output pixel to a source position. From 60 to 30, pixel 0 lands on
        // 0.5, midway between the first two source pixels; from 60 to 150 it lands on -0.3 and is
        // held at 0. The clamp only acts when growing.
        auto at = [](int out, int length, int built) {
            return std::clamp((out + 0.5) * length / built - 0.5, 0.0, length - 1.0);
        };
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                const double sx = at(x, WIDTH, width), sy = at(y, HEIGHT, height);
                // These are source_pixel's formulas at fractional positions and must change
                // together with it.
                const double want[3] = {40 + 3 * sx, 30 + 4 * sy, 200 - 2 * sx - sy};
                // Rounding to a byte may be off by 0.5, and the extra 0.01 leaves room for
                // floating point: at sx = 0.5 red should be 41.5, so 41 and 42 both pass. ASSERT
                // ends the test at the first bad sample, which keeps the output short.
                for (int c = 0; c < 3; c++)
                    ASSERT_NEAR(scaled[(size_t(y) * width + x) * 3 + c], want[c], 0.51)
                        << "at " << x << ", " << y << ", channel " << c;
            }
    }
    // None of the sizes below divides 60 or 40 evenly, so output pixels cover fractions of source
    // pixels. The comparison is exact: if the weights of a pixel did not add up to one, 77 would
    // drift.
    const std::vector<uint8_t> flat(size_t(WIDTH) * HEIGHT * 3, 77);
    for (const auto& [width, height] : {std::pair{7, 3}, std::pair{45, 29}, std::pair{59, 39}, std::pair{24, 17}})
        EXPECT_EQ(picture_scale(flat, WIDTH, HEIGHT, 3, width, height), std::vector<uint8_t>(size_t(width) * height * 3, 77))
            << width << " x " << height;
}

}  // namespace
