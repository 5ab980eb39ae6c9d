// Whole pictures: the engine's decoder gives the reference decoder's bytes on pictures
// from libjpeg-turbo's encoder in every layout we meet, with every vector level, and on
// damaged files; restart intervals of any length and a subsampled lone component give
// the bytes of the plain file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "core/mem.h"
#include "image/jpeg.h"
#include "image/jpeg_kernels.h"
#include "jpeg_fixtures.h"
#include "support/temp_dir.h"

namespace {

// Runs the engine at every vector level this build holds and the processor runs.
class SimdLevels {
public:
    SimdLevels() : saved_(jpeg_selected_level()) {}
    ~SimdLevels() { jpeg_select_kernels(saved_); }
    template <typename F>
    void each(F f)
    {
        for (int level = VECTOR_PORTABLE; level <= jpeg_best_level(); ++level) {
            ASSERT_EQ(jpeg_select_kernels(static_cast<VectorLevel>(level)), level);
            SCOPED_TRACE(level == VECTOR_PORTABLE ? "scalar" : level == VECTOR_SSE2 ? "sse2" : "avx2");
            f();
        }
    }

private:
    VectorLevel saved_;
};

struct PictureCase {
    const char* name;
    FixtureOptions options;
};

FixtureOptions with(int width, int height, int quality, int h, int v, bool grey = false, bool optimize = false, int restart_mcus = 0,
                    int restart_rows = 0, unsigned seed = 1)
{
    FixtureOptions o;
    o.width = width;
    o.height = height;
    o.quality = quality;
    o.sampling_h = h;
    o.sampling_v = v;
    o.grey = grey;
    o.optimize = optimize;
    o.restart_mcus = restart_mcus;
    o.restart_rows = restart_rows;
    o.seed = seed;
    return o;
}

FixtureOptions with_chroma(int h, int v, int cb_h, int cb_v)
{
    FixtureOptions o = with(53, 37, 80, h, v);
    o.cb_h = cb_h;
    o.cb_v = cb_v;
    return o;
}

const PictureCase picture_cases[] = {
    {"444 q75", with(64, 48, 75, 1, 1)},
    {"422 q75", with(64, 48, 75, 2, 1)},
    {"420 q75", with(64, 48, 75, 2, 2)},
    {"440 q75", with(64, 48, 75, 1, 2)},
    {"411 q75", with(64, 48, 75, 4, 1)},
    {"grey q75", with(64, 48, 75, 1, 1, true)},
    {"420 q10", with(80, 64, 10, 2, 2)},
    {"420 q50", with(80, 64, 50, 2, 2)},
    {"420 q90", with(80, 64, 90, 2, 2)},
    {"444 q100", with(80, 64, 100, 1, 1)},
    {"grey q100", with(80, 64, 100, 1, 1, true)},
    {"420 q100 optimised", with(80, 64, 100, 2, 2, false, true)},
    {"444 q30 optimised", with(80, 64, 30, 1, 1, false, true)},
    {"grey q95 optimised", with(80, 64, 95, 1, 1, true, true)},
    {"420 1 x 1", with(1, 1, 75, 2, 2)},
    {"420 17 x 9", with(17, 9, 75, 2, 2)},
    {"422 33 x 17", with(33, 17, 85, 2, 1)},
    {"444 7 x 13", with(7, 13, 85, 1, 1)},
    {"grey 31 x 3", with(31, 3, 85, 1, 1, true)},
    {"420 333 x 217", with(333, 217, 85, 2, 2, false, false, 0, 0, 7)},
    {"420 restart every row", with(70, 40, 80, 2, 2, false, false, 0, 1)},
    {"444 restart every row", with(70, 40, 80, 1, 1, false, false, 0, 1)},
    {"420 restart 3 mcus", with(70, 40, 80, 2, 2, false, false, 3)},
    {"grey restart 7 mcus", with(70, 40, 80, 1, 1, true, false, 7)},
    {"422 restart 2 rows", with(70, 40, 80, 2, 1, false, false, 0, 2)},
    {"420 restart 1 mcu", with(70, 40, 80, 2, 2, false, true, 1)},
    {"Y 3x1", with_chroma(3, 1, 1, 1)},
    {"Y 4x2", with_chroma(4, 2, 1, 1)},
    {"Y 2x2 Cb 2x1 Cr 1x1", with_chroma(2, 2, 2, 1)},
    {"Y 2x2 Cb 2x2 Cr 1x1", with_chroma(2, 2, 2, 2)},
    {"Y 4x1 Cb 2x1 Cr 1x1", with_chroma(4, 1, 2, 1)},
    {"444 larger than the read buffer", with(700, 500, 95, 1, 1, false, false, 0, 0, 3)},
};

class PictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, ReferenceBytesAtEveryLevel)
{
    const std::string file = fixture_jpeg(GetParam().options);
    const Decoded reference = decode_reference(file);
    ASSERT_TRUE(reference.ok) << jpeg_error_text(reference.error);
    EXPECT_EQ(reference.width, GetParam().options.width);
    EXPECT_EQ(reference.components, GetParam().options.grey ? 1 : 3);
    SimdLevels levels;
    levels.each([&] {
        const Decoded engine = decode_engine(file);
        ASSERT_TRUE(engine.ok) << jpeg_error_text(engine.error);
        EXPECT_TRUE(engine == reference);
    });
}

// Every format, placed in a caller's buffer with gaps after the rows or band by band,
// gives the reference decoder's bytes converted pixel by pixel, at every level.
TEST_P(PictureTest, EveryFormatAndPlacementGivesTheConvertedReference)
{
    const std::string file = fixture_jpeg(GetParam().options);
    SimdLevels levels;
    for (const JpegFormat format : {JPEG_FORMAT_RGB, JPEG_FORMAT_GREY, JPEG_FORMAT_SCREEN}) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const Decoded reference = decode_reference_in(file, format);
        ASSERT_TRUE(reference.ok);
        ASSERT_EQ(reference.pixels.size(), static_cast<size_t>(reference.width) * reference.height * jpeg_format_bytes[format]);
        levels.each([&] {
            EXPECT_TRUE(decode_engine_in(file, format, false) == reference) << "whole picture";
            EXPECT_TRUE(decode_engine_in(file, format, false, 13) == reference) << "rows 13 bytes apart";
            EXPECT_TRUE(decode_engine_in(file, format, true, 5) == reference) << "bands";
        });
    }
}

// Our transform is not libjpeg-turbo's, but a wrong step (a swapped table, a misplaced
// block, a lost restart) shows as a large difference, never as a small one.
TEST_P(PictureTest, ReferenceIsCloseToLibjpegTurbo)
{
    const std::string file = fixture_jpeg(GetParam().options);
    const Decoded reference = decode_reference(file);
    const Decoded peer = decode_libjpeg(file);
    ASSERT_TRUE(reference.ok);
    ASSERT_EQ(reference.pixels.size(), peer.pixels.size());
    // Colour conversion with constants rounded down and shifts toward minus infinity
    // leaves R, G, B about 1.5 below the peer's on average.
    const double bound = GetParam().options.grey ? 1.0 : 2.5;
    EXPECT_LT(mean_abs_difference(reference.pixels, peer.pixels), GetParam().options.quality <= 10 ? 2 * bound : bound);
}

INSTANTIATE_TEST_SUITE_P(Encoded, PictureTest, testing::ValuesIn(picture_cases), [](const auto& info) { return fixture_test_name(info.param.name); });

// Restart markers change only how the coefficients are coded, so every interval decodes
// to the bytes of the same picture coded without restarts.
TEST(Restart, EveryIntervalGivesThePlainPicture)
{
    struct Interval {
        int mcus;
        int rows;
    };
    const Interval intervals[] = {{1, 0}, {2, 0}, {5, 0}, {7, 0}, {0, 1}, {0, 2}, {13, 0}, {4, 0}};
    for (const auto& [h, v, grey] : {std::tuple{2, 2, false}, std::tuple{1, 1, false}, std::tuple{2, 1, false}, std::tuple{1, 1, true}}) {
        FixtureOptions options = with(75, 41, 85, h, v, grey);
        const Decoded plain = decode_engine(fixture_jpeg(options));
        ASSERT_TRUE(plain.ok);
        for (const Interval& interval : intervals) {
            SCOPED_TRACE(testing::Message() << h << "x" << v << (grey ? " grey" : "") << " restart " << interval.mcus << " mcus "
                                            << interval.rows << " rows");
            options.restart_mcus = interval.mcus;
            options.restart_rows = interval.rows;
            const std::string file = fixture_jpeg(options);
            EXPECT_TRUE(decode_engine(file) == plain);
            EXPECT_TRUE(decode_reference(file) == plain);
        }
    }
}

// A lone component with factors 2 x 2 is a non-interleaved scan: one block an MCU, the
// same blocks as with 1 x 1.
TEST(LoneComponent, SubsampledFactorsGiveThePlainPicture)
{
    FixtureOptions options = with(45, 30, 80, 1, 1, true);
    const Decoded plain = decode_engine(fixture_jpeg(options));
    ASSERT_TRUE(plain.ok);
    for (const auto& [h, v] : {std::pair{2, 2}, std::pair{2, 1}, std::pair{1, 2}, std::pair{3, 1}}) {
        options.sampling_h = h;
        options.sampling_v = v;
        const std::string file = fixture_jpeg(options);
        EXPECT_TRUE(decode_engine(file) == plain) << h << "x" << v;
        EXPECT_TRUE(decode_reference(file) == plain) << h << "x" << v;
    }
}

// Position of the first byte after the scan header (the start of the entropy data).
size_t scan_data_start(const std::string& file)
{
    size_t i = 2;
    while (i + 4 <= file.size()) {
        const int code = static_cast<uint8_t>(file[i + 1]);
        const size_t length = static_cast<uint8_t>(file[i + 2]) * 256u + static_cast<uint8_t>(file[i + 3]);
        if (code == 0xDA)
            return i + 2 + length;
        i += 2 + length;
    }
    return file.size();
}

std::string app_segment(size_t total)
{
    std::string segment = "\xFF\xE1";
    segment.push_back(static_cast<char>((total - 2) >> 8));
    segment.push_back(static_cast<char>((total - 2) & 0xFF));
    return segment + std::string(total - 4, 'p');
}

// The read buffer holds 65536 bytes: headers longer than that, and a marker or a stuffed
// 0xFF split by the buffer's end, read as if the file came in one piece.
TEST(ReadBuffer, BoundariesInsideHeadersAndMarkers)
{
    FixtureOptions options = with(400, 300, 100, 1, 1, false, false, 2, 0, 5);
    const std::string file = fixture_jpeg(options);
    ASSERT_GT(file.size(), 70000u);
    const Decoded plain = decode_engine(file);
    ASSERT_TRUE(plain.ok);
    const std::string long_headers = file.substr(0, 2) + app_segment(40000) + app_segment(40000) + file.substr(2);
    EXPECT_TRUE(decode_engine(long_headers) == plain);
    // Pad the headers so that an 0xFF of the scan data ends the first buffer, or the
    // byte before it: once for a stuffed 0xFF 0x00, once for a restart marker.
    const size_t start = scan_data_start(file);
    int placed = 0;
    for (const char second : {'\x00', '\xD0'}) {
        for (size_t at = start; at + 1 < file.size() && at < 60000; ++at) {
            const bool match = file[at] == '\xFF' && (second == 0 ? file[at + 1] == 0 : (static_cast<uint8_t>(file[at + 1]) & 0xF8) == 0xD0);
            if (!match || 65535 - at < 8)
                continue;
            for (size_t last : {65535u, 65534u}) {
                const std::string padded = file.substr(0, 2) + app_segment(last - at) + file.substr(2);
                ASSERT_EQ(padded[last], '\xFF');
                EXPECT_TRUE(decode_engine(padded) == plain) << "0xFF at " << last;
                EXPECT_TRUE(decode_reference(padded) == plain) << "0xFF at " << last;
                ++placed;
            }
            break;
        }
    }
    EXPECT_EQ(placed, 4);
}

// A file cut anywhere: both decoders stop, agree on refusing or on every byte.
TEST(Damaged, EveryTruncationAgreesWithTheReference)
{
    for (const FixtureOptions& options : {with(40, 24, 75, 2, 2, false, false, 2), with(24, 16, 90, 1, 1, true)}) {
        const std::string file = fixture_jpeg(options);
        for (size_t length = 0; length <= file.size(); ++length) {
            const std::string cut = file.substr(0, length);
            const Decoded engine = decode_engine(cut);
            const Decoded reference = decode_reference(cut);
            ASSERT_TRUE(engine == reference) << "cut at " << length;
            ASSERT_TRUE(decode_engine_in(cut, JPEG_FORMAT_SCREEN, true) == decode_reference_in(cut, JPEG_FORMAT_SCREEN)) << "cut at " << length;
            if (length < scan_data_start(file)) {
                EXPECT_FALSE(engine.ok) << "cut at " << length;
            }
        }
    }
}

// Flipped bytes in the entropy data, runs of 0xFF and stray markers (restart markers out
// of place, an early end of image) decode the same in both.
TEST(Damaged, CorruptedScanDataAgreesWithTheReference)
{
    std::mt19937 random(99);
    const std::string file = fixture_jpeg(with(48, 32, 80, 2, 2, false, false, 3));
    const size_t start = scan_data_start(file);
    for (int trial = 0; trial < 300; ++trial) {
        std::string damaged = file;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = start + random() % (file.size() - start);
            static const uint8_t bytes[] = {0xFF, 0x00, 0xD0, 0xD3, 0xD7, 0xD9, 0xC0, 0x12};
            damaged[at] = static_cast<char>(random() % 3 == 0 ? bytes[random() % sizeof bytes] : random() % 256);
        }
        if (trial % 10 == 0)
            damaged += std::string(1 + trial % 7, '\xFF');  // the file ends inside a run of 0xFF
        const Decoded engine = decode_engine(damaged);
        ASSERT_TRUE(engine.ok) << "trial " << trial;
        ASSERT_TRUE(engine == decode_reference(damaged)) << "trial " << trial;
    }
}

// A file that ends inside a run of 0xFF, or right after a stuffed 0xFF 0x00, still ends.
TEST(Damaged, EndOfFileInsideFillBytesEnds)
{
    const std::string file = fixture_jpeg(with(32, 32, 75, 1, 1, true));
    const size_t start = scan_data_start(file);
    const std::string tails[] = {std::string("\xFF", 1), std::string("\xFF\xFF\xFF", 3), std::string("\xFF\x00", 2),
                                 std::string("\xFF\xD0", 2), std::string("\xFF\xD0\xFF", 3)};
    for (const std::string& tail : tails) {
        const std::string cut = file.substr(0, start + 10) + tail;
        const Decoded engine = decode_engine(cut);
        ASSERT_TRUE(engine.ok);
        EXPECT_TRUE(engine == decode_reference(cut));
    }
}

// The blocks of the MCU walk: edge MCUs in full, the sum of the factors an MCU for three
// components, one block an MCU for a lone component whatever its factors.
TEST(ScanData, BlocksOfTheWalk)
{
    const struct {
        int width, height, count;
        int factors[3][2];
        int64_t blocks;
    } cases[] = {
        {17, 9, 1, {{1, 1}}, 6},
        {17, 9, 1, {{2, 2}}, 6},
        {8, 8, 3, {{1, 1}, {1, 1}, {1, 1}}, 3},
        {17, 9, 3, {{2, 2}, {1, 1}, {1, 1}}, 12},
        {33, 8, 3, {{4, 1}, {2, 1}, {1, 1}}, 14},
        {16384, 16384, 1, {{1, 1}}, 4194304},
        {16384, 16384, 3, {{15, 15}, {15, 15}, {15, 15}}, int64_t(137) * 137 * 675},
    };
    for (const auto& c : cases) {
        JpegDecoder frame{};
        frame.width = c.width;
        frame.height = c.height;
        frame.component_count = c.count;
        for (int i = 0; i < c.count; ++i) {
            frame.components[i].h = c.factors[i][0];
            frame.components[i].v = c.factors[i][1];
        }
        EXPECT_EQ(jpeg_scan_blocks(frame), c.blocks) << c.width << " x " << c.height << ", " << c.count;
    }
}

// Large frames are held to four blocks a byte of data; smaller ones are not held.
TEST(ScanData, LargeFramesTakeFourBlocksAByteOfData)
{
    const struct {
        int64_t blocks, data_bytes;
        bool holds;
    } cases[] = {
        {0, 0, true},
        {5, 1, true},
        {JPEG_UNBOUNDED_BLOCKS, 0, true},
        {JPEG_UNBOUNDED_BLOCKS + 1, JPEG_UNBOUNDED_BLOCKS / 4, false},
        {JPEG_UNBOUNDED_BLOCKS + 4, JPEG_UNBOUNDED_BLOCKS / 4 + 1, true},
        {4194304, 1048576, true},
        {4194304, 285, false},
        {4194304, -1, true},  // a stream of unknown length
    };
    for (const auto& c : cases)
        EXPECT_EQ(jpeg_data_holds(c.blocks, c.data_bytes), c.holds) << c.blocks << " blocks, " << c.data_bytes;
}

// A large frame its scan data cannot hold is refused by both decoders before anything is
// allocated; one block fewer decodes, to the same bytes in both. Small frames decode
// whatever their data, as cut files. The 285-byte file that claims 16384 x 16384 is
// refused.
TEST(ScanData, LargeFrameTheDataCannotHoldIsRefused)
{
    // 16384 x 4104 grey: 2048 x 513 blocks, just over the bound.
    constexpr int64_t large_blocks = 2048 * 513;
    static_assert(large_blocks > JPEG_UNBOUNDED_BLOCKS);
    const struct {
        const char* name;
        int width, height;
        size_t data;  // zero bytes before the end of image: data + 2 bytes after the header
        bool decodes;
    } cases[] = {
        {"small, four blocks a byte", 8 * 40, 8, 8, true},
        {"small, one block more", 8 * 41, 8, 8, true},
        {"small, end of image alone", 8, 72, 0, true},
        {"large, four blocks a byte", 16384, 4104, size_t(large_blocks / 4 - 2), true},
        {"large, one byte less", 16384, 4104, size_t(large_blocks / 4 - 3), false},
        {"285 bytes, 16384 x 16384", 16384, 16384, 145, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = jpeg_flat_grey(c.width, c.height, c.data);
        const Decoded engine = decode_engine(file);
        const Decoded reference = decode_reference(file);
        EXPECT_EQ(engine.ok, c.decodes);
        EXPECT_TRUE(engine == reference);
        if (!c.decodes) {
            EXPECT_EQ(engine.error, JPEG_ERROR_SCAN_DATA);
            EXPECT_EQ(reference.error, JPEG_ERROR_SCAN_DATA);
        }
    }
    EXPECT_EQ(jpeg_flat_grey(16384, 16384, 145).size(), 285u);
}

// A band call that gives 0 ends the decode there: no further band, a result of 0 with
// no error, and nothing kept.
TEST(Bands, AStopFromTheBandCallEndsTheDecode)
{
    const std::string file = fixture_jpeg(with(40, 50, 80, 2, 2));
    struct Stop {
        int calls;
        int stop_at;
    };
    for (const int stop_at : {1, 2, 4}) {
        FILE* stream = fmemopen(const_cast<char*>(file.data()), file.size(), "rb");
        ASSERT_TRUE(jpeg_begin(stream));
        ASSERT_TRUE(jpeg_read_frame());
        ASSERT_EQ(jpeg_band_height(g_jpeg), 16);
        std::vector<uint8_t> band(16 * 40 * 4);
        Stop stop{0, stop_at};
        const JpegTarget target{.format = JPEG_FORMAT_SCREEN,
                                .pixels = band.data(),
                                .pitch = 40 * 4,
                                .band = [](void* context, int32_t, int32_t) {
                                    auto* s = static_cast<Stop*>(context);
                                    return ++s->calls == s->stop_at ? 0 : 1;
                                },
                                .context = &stop};
        const int placed = jpeg_decode_scan(target);
        jpeg_end();
        std::fclose(stream);
        // 50 rows are four bands of 16: a stop at the last one still reports the stop.
        EXPECT_EQ(placed, 0) << "stop at " << stop_at;
        EXPECT_EQ(g_jpeg.error, JPEG_OK);
        EXPECT_EQ(stop.calls, stop_at);
    }
    EXPECT_EQ(mem_dynamic_head(), nullptr);
}

// Only a regular file is decoded, and the reason names what stood in its place.
TEST(DecodeFile, RefusesWhatIsNoRegularFile)
{
    TempWorkDir dir;
    std::filesystem::create_directory("folder.jpg");
    ASSERT_EQ(mkfifo("fifo.jpg", 0644), 0);
    const struct {
        const char* path;
        JpegError error;
    } cases[] = {
        {"folder.jpg", JPEG_ERROR_DIRECTORY},
        {"fifo.jpg", JPEG_ERROR_NOT_FILE},
        {"/dev/zero", JPEG_ERROR_NOT_FILE},
        {"missing.jpg", JPEG_ERROR_OPEN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jpeg_decode_file(c.path), nullptr) << c.path;
        EXPECT_EQ(g_jpeg.error, c.error) << c.path;
    }
}

}  // namespace

namespace {

// Inputs the fuzz target once failed on, kept so the faults stay mended.
TEST(Regressions, FuzzFindingsAgreeWithTheReference)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(OMBREL_REGRESSIONS_DIR)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string file = read_file(entry.path());
        const Decoded reference = decode_reference(file);
        SimdLevels levels;
        levels.each([&] { EXPECT_TRUE(decode_engine(file) == reference); });
        for (const JpegFormat format : {JPEG_FORMAT_GREY, JPEG_FORMAT_SCREEN}) {
            const Decoded converted = decode_reference_in(file, format);
            levels.each([&] { EXPECT_TRUE(decode_engine_in(file, format, true) == converted) << "format " << format; });
        }
        ++files;
    }
    EXPECT_GT(files, 0);
}

// A file coded in RGB, as cjpeg -rgb writes it: an APP14 "Adobe" segment with transform 0
// and the component ids 'R', 'G', 'B'. Its components are placed as they are, in both
// decoders, close to libjpeg-turbo's decode; the ids alone say the same, and an Adobe
// segment with transform 1 keeps a YCbCr file as it was.
TEST(RgbFile, ComponentsArePlacedWithoutTheColourConversion)
{
    TempWorkDir dir;
    const int width = 67, height = 35;
    const std::vector<uint8_t> rgb = fixture_pixels(width, height, 3);
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    ppm.append(rgb.begin(), rgb.end());
    write_file("in.ppm", ppm);
    ASSERT_EQ(std::system(CJPEG_PATH " -rgb -quality 90 -outfile rgb.jpg in.ppm"), 0);
    const std::string coded = read_file("rgb.jpg");
    const size_t adobe = coded.find("\xFF\xEE");
    ASSERT_NE(adobe, std::string::npos);
    ASSERT_EQ(coded.compare(adobe + 4, 5, "Adobe"), 0);
    ASSERT_EQ(coded[adobe + 15], '\0') << "transform 0";
    const size_t adobe_bytes = 2 + (size_t(uint8_t(coded[adobe + 2])) << 8 | uint8_t(coded[adobe + 3]));
    const std::string ids_only = coded.substr(0, adobe) + coded.substr(adobe + adobe_bytes);
    for (const std::string& file : {coded, ids_only}) {
        const Decoded engine = decode_engine(file);
        const Decoded reference = decode_reference(file);
        const Decoded peer = decode_libjpeg(file);
        ASSERT_TRUE(engine.ok);
        EXPECT_TRUE(engine == reference);
        EXPECT_LT(mean_abs_difference(engine.pixels, peer.pixels), 1.0);
        for (const JpegFormat format : {JPEG_FORMAT_GREY, JPEG_FORMAT_SCREEN})
            EXPECT_TRUE(decode_engine_in(file, format, false) == decode_reference_in(file, format)) << format;
    }

    FixtureOptions o;
    o.width = width;
    o.height = height;
    const std::string ycc = fixture_jpeg(o);
    std::string marked = ycc;
    marked.insert(2, std::string("\xFF\xEE\x00\x0E" "Adobe\x00\x64\x00\x00\x00\x00\x01", 16));
    EXPECT_TRUE(decode_engine(marked) == decode_engine(ycc));
    EXPECT_TRUE(decode_reference(marked) == decode_reference(ycc));
}

}  // namespace
