// The marker loop on hand-made files: what it accepts, what it skips, what it refuses
// and with which reason, and what it leaves in the decoder state. Every case also runs
// through the reference decoder's marker loop, which must agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "image/jpeg.h"
#include "image/reference/jpeg_reference.h"
#include "jpeg_fixtures.h"

namespace {

std::string segment(int code, const std::string& body)
{
    const size_t length = body.size() + 2;
    return bytes({0xFF, code, static_cast<int>(length >> 8), static_cast<int>(length & 0xFF)}) + body;
}

const std::string SOI = bytes({0xFF, 0xD8});

std::string frame(int width, int height, const std::string& components)
{
    return segment(0xC0, bytes({8, height >> 8, height & 0xFF, width >> 8, width & 0xFF, static_cast<int>(components.size() / 3)}) +
                             components);
}

const std::string GREY = bytes({1, 0x11, 0});
const std::string YCC = bytes({1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});

std::string quant(int precision_and_id, int value)
{
    std::string body = bytes({precision_and_id});
    for (int i = 0; i < 64; ++i)
        body += (precision_and_id >> 4) ? bytes({value >> 8, value & 0xFF}) : bytes({value});
    return body;
}

// A table with `count` codes of length `length`, symbols first, first + 1, ...
std::string huffman(int class_and_id, int length, int count, int first)
{
    std::string body = bytes({class_and_id});
    for (int n = 1; n <= 16; ++n)
        body.push_back(static_cast<char>(n == length ? count : 0));
    for (int i = 0; i < count; ++i)
        body.push_back(static_cast<char>(first + i));
    return body;
}

std::string scan(const std::string& entries)
{
    return segment(0xDA, bytes({static_cast<int>(entries.size() / 2)}) + entries + bytes({0, 63, 0}));
}

const std::string GREY_SCAN = scan(bytes({1, 0x00}));

struct HeaderRun {
    int result;
    JpegDecoder state;
};

HeaderRun run_engine(const std::string& file)
{
    FILE* stream = fmemopen(const_cast<char*>(file.data()), file.size(), "rb");
    jpeg_begin(stream);
    const int result = jpeg_read_headers();
    jpeg_end();
    std::fclose(stream);
    return {result, g_jpeg};
}

HeaderRun run_reference(const std::string& file)
{
    FILE* stream = fmemopen(const_cast<char*>(file.data()), file.size(), "rb");
    std::memset(&g_jpeg_reference, 0, sizeof g_jpeg_reference);
    g_jpeg_reference.stream = stream;
    const int result = jpeg_reference_read_headers();
    std::fclose(stream);
    return {result, g_jpeg_reference};
}

struct HeaderCase {
    const char* name;
    std::string file;
    int result;
    JpegError error;
    std::function<void(const JpegDecoder&)> check;
};

void no_check(const JpegDecoder&) {}

const HeaderCase header_cases[] = {
    {"minimal grey file", SOI + frame(16, 8, GREY) + GREY_SCAN, 1, JPEG_OK,
     [](const JpegDecoder& s) {
         EXPECT_EQ(s.width, 16);
         EXPECT_EQ(s.height, 8);
         EXPECT_EQ(s.component_count, 1);
         EXPECT_EQ(s.restart_interval, 0);
         EXPECT_EQ(s.cur_byte, 0);  // Ah and Al, the scan header's last byte
         EXPECT_EQ(s.bit_pos, 0);
     }},
    {"first byte not 0xFF", bytes({0x00, 0xD8}) + frame(16, 8, GREY) + GREY_SCAN, 0, JPEG_ERROR_NO_MARKER, no_check},
    {"SOI omitted and repeated between segments", frame(16, 8, GREY) + SOI + SOI + GREY_SCAN, 1, JPEG_OK, no_check},
    {"APPn, COM, DAC, DNL and RSTn skipped by length",
     SOI + segment(0xE0, "JFIF0") + segment(0xFE, "comment\xFF\xD9") + segment(0xCC, bytes({1, 2})) + segment(0xDC, bytes({0, 8})) +
         segment(0xD3, bytes({0xFF, 0xC2})) + frame(16, 8, GREY) + GREY_SCAN,
     1, JPEG_OK, no_check},
    {"progressive frame", SOI + segment(0xC2, bytes({8, 0, 8, 0, 16, 1, 1, 0x11, 0})) + GREY_SCAN, 0, JPEG_ERROR_NOT_BASELINE,
     [](const JpegDecoder& s) {
         EXPECT_EQ(s.width, 0);
         EXPECT_EQ(s.height, 0);
     }},
    {"extended frame", SOI + segment(0xC1, bytes({8, 0, 8, 0, 16, 1, 1, 0x11, 0})), 0, JPEG_ERROR_NOT_BASELINE, no_check},
    {"JPG marker", SOI + segment(0xC8, bytes({0})), 0, JPEG_ERROR_NOT_BASELINE, no_check},
    {"end of image before the scan", SOI + frame(16, 8, GREY) + bytes({0xFF, 0xD9, 0, 2}), 0, JPEG_ERROR_EARLY_EOI, no_check},
    {"frame length not 8 + 3 Nf", SOI + segment(0xC0, bytes({8, 0, 9, 0, 17, 1, 1, 0x11, 0, 0})) + GREY_SCAN, 0, JPEG_ERROR_FRAME_LENGTH,
     [](const JpegDecoder& s) {
         EXPECT_EQ(s.height, 9);
         EXPECT_EQ(s.width, 17);
         EXPECT_EQ(s.component_count, 1);
     }},
    {"several tables in one DHT and one DQT, later ones replace earlier",
     SOI + segment(0xDB, quant(0x00, 3) + quant(0x01, 4) + quant(0x12, 0x1234)) + segment(0xDB, quant(0x01, 9)) +
         segment(0xC4, huffman(0x00, 2, 3, 5) + huffman(0x13, 4, 2, 0x21) + huffman(0x00, 1, 1, 7)) + frame(16, 8, GREY) + GREY_SCAN,
     1, JPEG_OK,
     [](const JpegDecoder& s) {
         EXPECT_EQ(s.quant_tables[0][63], 3);
         EXPECT_EQ(s.quant_tables[1][0], 9);
         EXPECT_EQ(s.quant_tables[2][0], 0x1234);  // Pq 1, Tq 2: big-endian words
         EXPECT_EQ(s.quant_tables[2][63], 0x1234);
         EXPECT_EQ(s.dc_tables[0].counts[0], 1);
         EXPECT_EQ(s.dc_tables[0].counts[1], 0);
         EXPECT_EQ(s.dc_tables[0].values[0], 7);
         EXPECT_EQ(s.ac_tables[3].counts[3], 2);
         EXPECT_EQ(s.ac_tables[3].values[1], 0x22);
         EXPECT_EQ(s.ac_tables[3].codes[0], 0);
         EXPECT_EQ(s.ac_tables[3].codes[1], 1);
         EXPECT_EQ(s.ac_tables[3].lengths[1], 4);
     }},
    {"canonical codes across lengths",
     SOI + segment(0xC4, bytes({0x10, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 10, 11, 12, 13})) + frame(16, 8, GREY) + GREY_SCAN,
     1, JPEG_OK,
     [](const JpegDecoder& s) {
         const HuffmanTable& t = s.ac_tables[0];
         EXPECT_EQ(t.codes[0], 0b00);
         EXPECT_EQ(t.codes[1], 0b01);
         EXPECT_EQ(t.codes[2], 0b100);
         EXPECT_EQ(t.lengths[2], 3);
         EXPECT_EQ(t.codes[3], 0b1010000000000000);  // code 0b101 doubled thirteen times
         EXPECT_EQ(t.lengths[3], 16);
     }},
    {"restart interval", SOI + segment(0xDD, bytes({0x01, 0x02})) + frame(16, 8, GREY) + GREY_SCAN, 1, JPEG_OK,
     [](const JpegDecoder& s) { EXPECT_EQ(s.restart_interval, 258); }},
    {"two scan entries for one selector: the later wins", SOI + frame(16, 8, YCC) + scan(bytes({1, 0x00, 2, 0x11, 2, 0x23, 3, 0x11})),
     1, JPEG_OK,
     [](const JpegDecoder& s) {
         EXPECT_EQ(s.components[1].dc_table, 2);
         EXPECT_EQ(s.components[1].ac_table, 3);
         EXPECT_EQ(s.components[0].h, 2);
         EXPECT_EQ(s.components[2].quant_table, 1);
     }},
    {"fill byte between segments", SOI + frame(16, 8, GREY) + bytes({0x00}) + GREY_SCAN, 0, JPEG_ERROR_NO_MARKER, no_check},
    // FF FF E0 00 06: the second FF is the code, 0xE000 - 2 bytes are skipped: the end.
    {"two 0xFF before a marker code", SOI + bytes({0xFF, 0xFF, 0xE0, 0x00, 0x06}) + frame(16, 8, GREY) + GREY_SCAN, 0,
     JPEG_ERROR_TRUNCATED, no_check},
    {"two 0xFF with a short length", SOI + bytes({0xFF, 0xFF, 0x00, 0x04, 0xAA, 0xBB}) + frame(16, 8, GREY) + GREY_SCAN, 1, JPEG_OK,
     no_check},
    {"empty file", "", 0, JPEG_ERROR_TRUNCATED, no_check},
    {"file ends after a marker", SOI + bytes({0xFF}), 0, JPEG_ERROR_TRUNCATED, no_check},
    {"file ends inside a skipped segment", SOI + segment(0xE1, std::string(100, 'x')).substr(0, 50), 0, JPEG_ERROR_TRUNCATED, no_check},
    {"file ends inside a DHT", SOI + segment(0xC4, huffman(0x00, 8, 200, 0)).substr(0, 60), 0, JPEG_ERROR_TRUNCATED, no_check},
    {"file ends inside the scan header", SOI + frame(16, 8, GREY) + GREY_SCAN.substr(0, 6), 0, JPEG_ERROR_TRUNCATED, no_check},
    {"segment length below 2", SOI + bytes({0xFF, 0xE0, 0x00, 0x01}) + frame(16, 8, GREY) + GREY_SCAN, 0, JPEG_ERROR_SEGMENT_LENGTH,
     no_check},
    {"four components", SOI + frame(16, 8, YCC + bytes({4, 0x11, 0})) + GREY_SCAN, 0, JPEG_ERROR_COMPONENTS, no_check},
    {"two components", SOI + frame(16, 8, bytes({1, 0x11, 0, 2, 0x11, 0})) + GREY_SCAN, 0, JPEG_ERROR_COMPONENTS, no_check},
    {"no components", SOI + frame(16, 8, "") + GREY_SCAN, 0, JPEG_ERROR_COMPONENTS, no_check},
    {"frame quantisation table 4", SOI + frame(16, 8, bytes({1, 0x11, 4})) + GREY_SCAN, 0, JPEG_ERROR_QUANT_ID, no_check},
    {"DQT table id 4", SOI + segment(0xDB, quant(0x04, 1)) + frame(16, 8, GREY) + GREY_SCAN, 0, JPEG_ERROR_QUANT_ID, no_check},
    {"DHT table id 4", SOI + segment(0xC4, huffman(0x14, 1, 1, 0)) + frame(16, 8, GREY) + GREY_SCAN, 0, JPEG_ERROR_HUFFMAN_ID, no_check},
    {"scan table id 4", SOI + frame(16, 8, GREY) + scan(bytes({1, 0x40})), 0, JPEG_ERROR_HUFFMAN_ID, no_check},
    {"scan table id 4 for no component is ignored", SOI + frame(16, 8, GREY) + scan(bytes({1, 0x00, 9, 0xFF})), 1, JPEG_OK, no_check},
    {"DHT counts past 256", SOI + segment(0xC4, bytes({0x00, 0, 0, 0, 0, 0, 0, 0, 200, 57, 0, 0, 0, 0, 0, 0, 0}) + std::string(257, 'a')), 0,
     JPEG_ERROR_HUFFMAN_COUNT, no_check},
    {"DHT counts of exactly 256", SOI + segment(0xC4, bytes({0x00, 0, 0, 0, 0, 0, 0, 0, 200, 56, 0, 0, 0, 0, 0, 0, 0}) + std::string(256, 'a')) +
                                      frame(16, 8, GREY) + GREY_SCAN,
     1, JPEG_OK, no_check},
    {"sampling factor 0", SOI + frame(16, 8, bytes({1, 0x01, 0})) + GREY_SCAN, 0, JPEG_ERROR_SAMPLING, no_check},
    {"chroma factors that do not divide", SOI + frame(16, 8, bytes({1, 0x32, 0, 2, 0x21, 1, 3, 0x11, 1})) + GREY_SCAN, 0,
     JPEG_ERROR_SAMPLING, no_check},
    {"chroma factors above component 0's", SOI + frame(16, 8, bytes({1, 0x11, 0, 2, 0x22, 1, 3, 0x11, 1})) + GREY_SCAN, 0,
     JPEG_ERROR_SAMPLING, no_check},
    {"width 0", SOI + frame(0, 8, GREY) + GREY_SCAN, 0, JPEG_ERROR_SIZE, no_check},
    {"height 0 (DNL)", SOI + frame(8, 0, GREY) + GREY_SCAN, 0, JPEG_ERROR_SIZE, no_check},
    {"width above 16384", SOI + frame(16385, 8, GREY) + GREY_SCAN, 0, JPEG_ERROR_SIZE, no_check},
    {"16384 x 16384 is accepted", SOI + frame(16384, 16384, GREY) + GREY_SCAN, 1, JPEG_OK, no_check},
    {"scan before any frame", SOI + GREY_SCAN, 0, JPEG_ERROR_NO_FRAME, no_check},
};

class HeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTest, EngineAndReferenceAgree)
{
    const HeaderCase& c = GetParam();
    const HeaderRun engine = run_engine(c.file);
    EXPECT_EQ(engine.result, c.result);
    EXPECT_EQ(engine.state.error, c.error) << jpeg_error_text(engine.state.error);
    c.check(engine.state);
    const HeaderRun reference = run_reference(c.file);
    EXPECT_EQ(reference.result, c.result);
    EXPECT_EQ(reference.state.error, c.error) << jpeg_error_text(reference.state.error);
    c.check(reference.state);
}

INSTANTIATE_TEST_SUITE_P(Markers, HeaderTest, testing::ValuesIn(header_cases), [](const auto& info) { return fixture_test_name(info.param.name); });

TEST(HeaderStream, StopsAtTheFirstByteOfTheScanData)
{
    const std::string file = SOI + frame(16, 8, GREY) + GREY_SCAN + bytes({0xAB, 0xCD});
    FILE* stream = fmemopen(const_cast<char*>(file.data()), file.size(), "rb");
    ASSERT_TRUE(jpeg_begin(stream));
    ASSERT_EQ(jpeg_read_headers(), 1);
    EXPECT_EQ(jpeg_read_byte(), 0xAB);
    EXPECT_EQ(jpeg_read_word(), 0xCD00);  // the missing byte counts as 0
    EXPECT_EQ(jpeg_read_byte(), -1);
    EXPECT_EQ(g_jpeg.cur_byte, 0xAB);  // a read past the end keeps cur_byte
    jpeg_end();
    std::fclose(stream);
}

TEST(HeaderStream, EveryReasonHasItsOwnText)
{
    for (int a = 0; a < JPEG_ERROR_COUNT; ++a)
        for (int b = a + 1; b < JPEG_ERROR_COUNT; ++b)
            EXPECT_STRNE(jpeg_error_text(static_cast<JpegError>(a)), jpeg_error_text(static_cast<JpegError>(b)));
    EXPECT_STREQ(jpeg_error_text(JPEG_ERROR_COUNT), "unknown error");
}

}  // namespace
