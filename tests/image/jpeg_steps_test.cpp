// Each fast step against its straightforward version: the byte fetch and bit buffer
// against the bit-at-a-time reader (bits and the moment of each restart), the lookahead
// Huffman decoding against the linear search on valid and damaged tables, the inverse
// DCT paths against the plain transform, and the colour paths against the plain formula,
// at each vector level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "image/jpeg.h"
#include "image/jpeg_bits.h"
#include "image/jpeg_color.h"
#include "image/jpeg_idct.h"
#include "image/jpeg_kernels.h"
#include "image/reference/jpeg_reference.h"
#include "jpeg_fixtures.h"

namespace {

// The engine's bit reader over `data`; each read takes one bit and says whether a
// restart's reset fell due with it.
class EngineBits {
public:
    explicit EngineBits(const std::string& data) : data_(data)
    {
        stream_ = data_.empty() ? std::tmpfile() : fmemopen(data_.data(), data_.size(), "rb");
        jpeg_begin(stream_);
        jpeg_bits_start(&bits_);
    }
    ~EngineBits()
    {
        jpeg_end();
        std::fclose(stream_);
    }
    int bit(bool* reset)
    {
        jpeg_bits_ensure(bits_.cursor, bits_);
        const int value = static_cast<int>(bits_.cursor.buffer >> 63);
        jpeg_bits_skip(bits_.cursor, 1);
        *reset = jpeg_bits_take_reset(&bits_) != 0;
        return value;
    }
    JpegBits& bits() { return bits_; }

private:
    std::string data_;
    FILE* stream_;
    JpegBits bits_;
};

class ReferenceBits {
public:
    explicit ReferenceBits(const std::string& data) : data_(data)
    {
        std::memset(&g_jpeg_reference, 0, sizeof g_jpeg_reference);
        g_jpeg_reference.stream = data_.empty() ? std::tmpfile() : fmemopen(data_.data(), data_.size(), "rb");
    }
    ~ReferenceBits() { std::fclose(g_jpeg_reference.stream); }
    int bit(bool* reset)
    {
        g_jpeg_reference.dc_pred[0] = 1;
        const int value = jpeg_reference_read_bit();
        *reset = g_jpeg_reference.dc_pred[0] == 0;
        return value;
    }

private:
    std::string data_;
};

// Data bytes as the engine's reader delivers them, and the byte indexes whose first
// bit carries a restart's reset.
void read_data(const std::string& raw, int count, std::vector<int>* data, std::vector<int>* resets)
{
    EngineBits engine(raw);
    for (int i = 0; i < count; ++i) {
        int byte = 0;
        for (int b = 0; b < 8; ++b) {
            bool reset = false;
            byte = byte * 2 + engine.bit(&reset);
            if (reset) {
                EXPECT_EQ(b, 0) << "a reset falls on a byte's first bit";
                resets->push_back(i);
            }
        }
        data->push_back(byte);
    }
}

struct FetchCase {
    const char* name;
    std::string raw;
    std::vector<int> data;
    std::vector<int> resets;
};

const FetchCase fetch_cases[] = {
    {"plain bytes", bytes({0x12, 0x34}), {0x12, 0x34, 0x34, 0x34}, {}},
    {"stuffed 0xFF", bytes({0xFF, 0x00, 0x41}), {0xFF, 0x41, 0x41}, {}},
    {"fill byte before a stuffed 0xFF", bytes({0xFF, 0xFF, 0x00, 0x41}), {0xFF, 0x41, 0x41}, {}},
    {"restart then stuffed 0xFF", bytes({0xFF, 0xD3, 0xFF, 0x00, 0x41}), {0xFF, 0x41}, {0}},
    {"restart mid-stream", bytes({0x12, 0xFF, 0xD0, 0x34, 0x56}), {0x12, 0x34, 0x56}, {1}},
    {"two restarts, one reset", bytes({0x12, 0xFF, 0xD0, 0xFF, 0xFF, 0xD7, 0x34}), {0x12, 0x34}, {1}},
    {"other markers dropped without a reset", bytes({0x12, 0xFF, 0xD9, 0xFF, 0xC4, 0x34}), {0x12, 0x34}, {}},
    {"end of file repeats the last byte", bytes({0x12}), {0x12, 0x12, 0x12}, {}},
    {"end of file inside a run of 0xFF", bytes({0x12, 0xFF, 0xFF}), {0x12, 0xFF, 0xFF, 0xFF}, {}},
    {"end of file after a stuffed 0xFF", bytes({0xFF, 0x00}), {0xFF, 0xFF, 0xFF}, {}},
    {"end of file after a restart", bytes({0x12, 0xFF, 0xD1}), {0x12, 0xD1, 0xD1}, {1}},
    {"empty data", "", {0, 0}, {}},
};

class FetchTest : public testing::TestWithParam<FetchCase> {};

TEST_P(FetchTest, DataBytesAndResets)
{
    std::vector<int> data, resets;
    read_data(GetParam().raw, static_cast<int>(GetParam().data.size()), &data, &resets);
    EXPECT_EQ(data, GetParam().data);
    EXPECT_EQ(resets, GetParam().resets);
}

INSTANTIATE_TEST_SUITE_P(Bits, FetchTest, testing::ValuesIn(fetch_cases), [](const auto& info) { return fixture_test_name(info.param.name); });

// Random data full of 0xFF, markers and stuffing, read long past its end: the same bits
// and the same reset moments as the bit-at-a-time reader.
TEST(Bits, AgreeWithTheReferenceReaderOnRandomData)
{
    std::mt19937 random(5);
    static const int special[] = {0xFF, 0x00, 0xD0, 0xD5, 0xD7, 0xD9, 0xFF, 0xFF};
    for (int trial = 0; trial < 400; ++trial) {
        std::string raw;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i)
            raw.push_back(static_cast<char>(random() % 2 ? special[random() % 8] : random() % 256));
        EngineBits engine(raw);
        ReferenceBits reference(raw);
        for (int i = 0; i < 8 * length + 200; ++i) {
            bool engine_reset = false, reference_reset = false;
            ASSERT_EQ(engine.bit(&engine_reset), reference.bit(&reference_reset)) << "trial " << trial << " bit " << i;
            ASSERT_EQ(engine_reset, reference_reset) << "trial " << trial << " bit " << i;
        }
    }
}

TEST(Bits, AlignDropsOnlyTheCurrentByte)
{
    EngineBits engine(bytes({0xAB, 0xCD, 0xEF}));
    bool reset = false;
    engine.bit(&reset);
    JpegBits& bits = engine.bits();
    jpeg_bits_align(&bits);
    jpeg_bits_ensure(bits.cursor, bits);
    EXPECT_EQ(bits.cursor.buffer >> 48, 0xCDEFu);
    jpeg_bits_align(&bits);  // already on a byte boundary: nothing dropped
    EXPECT_EQ(bits.cursor.buffer >> 48, 0xCDEFu);
}

// Tables of every kind: complete, incomplete, oversubscribed (codes past their length's
// range, repeated codes modulo 2^16), long codes only, empty.
HuffmanTable random_table(std::mt19937& random, int kind)
{
    HuffmanTable table{};
    int total = 0;
    if (kind == 0) {
        // A complete prefix code from a random split of the code space.
        int room = 1;
        for (int n = 1; n <= 16 && total < 256; ++n) {
            room *= 2;
            int count = static_cast<int>(random() % (room + 1));
            if (n == 16 || count > 256 - total)
                count = std::min(room, 256 - total);
            table.counts[n - 1] = static_cast<uint8_t>(count);
            total += count;
            room -= count;
        }
    } else if (kind == 1) {
        for (int n = 0; n < 16; ++n) {
            const int count = static_cast<int>(random() % 40);
            if (total + count > 256)
                break;
            table.counts[n] = static_cast<uint8_t>(count);
            total += count;
        }
    } else if (kind == 2) {
        table.counts[random() % 6] = static_cast<uint8_t>(100 + random() % 100);
        total = table.counts[0] + table.counts[1] + table.counts[2] + table.counts[3] + table.counts[4] + table.counts[5];
    } else if (kind == 3) {
        for (int n = 9; n < 16; ++n) {
            table.counts[n] = static_cast<uint8_t>(random() % 30);
            total += table.counts[n];
        }
    }
    for (int k = 0; k < total; ++k)
        table.values[k] = static_cast<uint8_t>(random() % 256);
    int code = 0, k = 0;
    for (int n = 1; n <= 16; ++n) {
        for (int i = 0; i < table.counts[n - 1]; ++i, ++k, ++code) {
            table.lengths[k] = static_cast<uint8_t>(n);
            table.codes[k] = static_cast<uint16_t>(code);
        }
        code *= 2;
    }
    return table;
}

// Eight random data bytes without 0xFF, so that both readers see the bits as they are.
std::string random_data(std::mt19937& random)
{
    std::string raw;
    for (int i = 0; i < 8; ++i)
        raw.push_back(static_cast<char>(random() % 255));
    return raw;
}

uint64_t as_bits(const std::string& raw)
{
    uint64_t value = 0;
    for (char c : raw)
        value = value << 8 | static_cast<uint8_t>(c);
    return value;
}

int reference_bits_used()
{
    const long read = std::ftell(g_jpeg_reference.stream);
    return static_cast<int>((read - 1) * 8 + (g_jpeg_reference.bit_pos == 0 ? 8 : g_jpeg_reference.bit_pos));
}

TEST(Huffman, LookupGivesTheLinearSearchSymbol)
{
    std::mt19937 random(11);
    auto lookup = std::make_unique<JpegHuffmanLookup>();
    for (int trial = 0; trial < 600; ++trial) {
        const HuffmanTable table = random_table(random, trial % 5);
        jpeg_lookup_build(table, lookup.get());
        for (int sample = 0; sample < 40; ++sample) {
            const std::string raw = random_data(random);
            JpegBits bits{};
            JpegBitCursor cursor{};
            cursor.buffer = as_bits(raw);
            cursor.count = 64;
            const int symbol = jpeg_decode_symbol(cursor, bits, *lookup);
            ReferenceBits reference(raw);
            ASSERT_EQ(symbol, jpeg_reference_decode_symbol(table)) << "trial " << trial;
            ASSERT_EQ(64 - cursor.count, reference_bits_used()) << "trial " << trial;
        }
    }
}

// The combined entries give what a symbol and its extra bits give; only codes with extra
// bits longer than the lookahead go without one.
TEST(Huffman, CoefficientEntriesMatchSymbolThenExtraBits)
{
    std::mt19937 random(12);
    auto lookup = std::make_unique<JpegHuffmanLookup>();
    int checked = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const HuffmanTable table = random_table(random, trial % 5);
        jpeg_lookup_build(table, lookup.get());
        for (int sample = 0; sample < 40; ++sample) {
            const std::string raw = random_data(random);
            const int32_t entry = lookup->coefficient[as_bits(raw) >> (64 - JPEG_LOOKAHEAD_BITS)];
            ReferenceBits reference(raw);
            const int symbol = jpeg_reference_decode_symbol(table);
            const int32_t value = jpeg_reference_receive_extend(symbol & 15);
            const int used = reference_bits_used();
            if (entry == 0) {
                EXPECT_GT(used, JPEG_LOOKAHEAD_BITS) << "trial " << trial;
                continue;
            }
            ++checked;
            ASSERT_EQ(entry >> 16, value) << "trial " << trial;
            ASSERT_EQ((entry >> 8) & 255, symbol == 0 ? JPEG_END_OF_BLOCK_STEP : ((symbol >> 4) & 15) + 1) << "trial " << trial;
            ASSERT_EQ(entry & 0xFF, used) << "trial " << trial;
        }
    }
    EXPECT_GT(checked, 1000);
}

std::vector<uint8_t> reference_store(const int32_t* block)
{
    int32_t work[64];
    std::memcpy(work, block, sizeof work);
    jpeg_reference_idct(work);
    std::vector<uint8_t> out(64);
    for (int n = 0; n < 64; ++n) {
        const int32_t value = (work[n] >> 12) + 128;
        out[n] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    }
    return out;
}

// A block holding only its DC term D * 512 (the dequantised form of D): D / 8 rounded
// down plus 128, clamped, in all 64 samples.
TEST(Idct, DcOnlyBlocks)
{
    const std::pair<int32_t, int> cases[] = {{80, 138}, {-5, 127}, {1016, 255}, {-1024, 0}, {0, 128}, {-1, 127}, {1015, 254}};
    for (const auto& [dc, expected] : cases) {
        int32_t block[64] = {};
        block[0] = dc * 512;
        EXPECT_EQ(reference_store(block), std::vector<uint8_t>(64, static_cast<uint8_t>(expected))) << dc;
        uint8_t out[8 * 10];
        jpeg_dc_store(block[0], out, 10);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                EXPECT_EQ(out[10 * r + c], expected) << dc;
    }
}

// Random coefficients of every density and quantisation tables of every size, with
// values of photo size and of any 32-bit size (damaged files overflow; the wrapping
// arithmetic must still match): dequantisation and transform against the plain steps.
TEST(Idct, FastPathsGiveTheReferenceBytes)
{
    std::mt19937 random(3);
    uint32_t scale[64];
    for (int trial = 0; trial < 20000; ++trial) {
        int32_t quant[64], zigzag[64] = {};
        const bool huge = trial % 5 == 0;
        for (int32_t& q : quant)
            q = trial % 3 == 0 ? static_cast<int32_t>(random() % 65536) : 1 + static_cast<int32_t>(random() % 100);
        const int density = trial % 8;
        for (int32_t& coefficient : zigzag) {
            if (density != 7 && static_cast<int>(random() % 8) > density)
                continue;
            coefficient = huge ? static_cast<int32_t>(random()) : static_cast<int32_t>(random() % 2048) - 1024;
        }
        int32_t dequantised[64];
        jpeg_reference_dequantise(quant, zigzag, dequantised);
        const std::vector<uint8_t> expected = reference_store(dequantised);
        int32_t in_place[64], reference[64];
        std::memcpy(in_place, dequantised, sizeof in_place);
        std::memcpy(reference, dequantised, sizeof reference);
        jpeg_idct(in_place);
        jpeg_reference_idct(reference);
        ASSERT_EQ(0, std::memcmp(in_place, reference, sizeof reference)) << "trial " << trial;
        jpeg_scale_build(quant, scale);
        for (int level = VECTOR_PORTABLE; level <= jpeg_best_level(); ++level) {
            int32_t natural[64];
            for (int n = 0; n < 64; ++n)
                natural[n] = zigzag[jpeg_zigzag_index[n]];
            uint8_t out[8 * 9];
            jpeg_kernels_for(static_cast<VectorLevel>(level)).idct_store(natural, scale, out, 9);
            for (int n = 0; n < 64; ++n)
                ASSERT_EQ(out[9 * (n / 8) + n % 8], expected[n]) << "level " << level << ", trial " << trial;
            ASSERT_EQ(std::count(natural, natural + 64, 0), 64) << "the block is left zero";
        }
    }
}

// Blocks with zero rows or columns take shortcuts in the vector paths, and blocks go
// through the transform in pairs, side by side with one scale or apart with their own (the
// chroma blocks of an MCU): each shape of sparse block, alone and paired with every other
// shape (so that one block's zeros must not decide for the other's), gives at every level
// the bytes of the reference transform, with photo-sized and overflowing values.
TEST(Idct, SparseBlocksAndPairsGiveTheReferenceBytes)
{
    struct Shape {
        const char* name;
        bool (*kept)(int row, int column);
    };
    static constexpr Shape shapes[] = {
        {"dense", [](int, int) { return true; }},
        {"upper rows", [](int row, int) { return row < 4; }},
        {"left columns", [](int, int column) { return column < 4; }},
        {"top left quarter", [](int row, int column) { return row < 4 && column < 4; }},
        {"first row", [](int row, int) { return row == 0; }},
        {"first column", [](int, int column) { return column == 0; }},
        {"lower rows", [](int row, int) { return row >= 4; }},
        {"right columns", [](int, int column) { return column >= 4; }},
        {"last row and column", [](int row, int column) { return row == 7 || column == 7; }},
    };
    std::mt19937 random(5);
    uint32_t scale[64], other_scale[64];
    const auto fill = [&random](const Shape& shape, bool huge, int32_t* natural) {
        for (int n = 0; n < 64; ++n) {
            natural[n] = 0;
            if (shape.kept(n / 8, n % 8) && random() % 4 != 0)
                natural[n] = huge ? static_cast<int32_t>(random()) : static_cast<int32_t>(random() % 2048) - 1024;
        }
    };
    const auto expected_bytes = [](const int32_t* quant, const int32_t* natural) {
        int32_t zigzag[64], dequantised[64];
        for (int n = 0; n < 64; ++n)
            zigzag[jpeg_zigzag_index[n]] = natural[n];
        jpeg_reference_dequantise(quant, zigzag, dequantised);
        return reference_store(dequantised);
    };
    for (int trial = 0; trial < 400; ++trial) {
        int32_t quant[64], other_quant[64];
        for (int32_t& q : quant)
            q = trial % 3 == 0 ? static_cast<int32_t>(random() % 65536) : 1 + static_cast<int32_t>(random() % 100);
        for (int32_t& q : other_quant)
            q = 1 + static_cast<int32_t>(random() % 100);
        jpeg_scale_build(quant, scale);
        jpeg_scale_build(other_quant, other_scale);
        const bool huge = trial % 4 == 0;
        for (const Shape& left_shape : shapes) {
            for (const Shape& right_shape : shapes) {
                int32_t left[65], right[65];
                fill(left_shape, huge, left);
                fill(right_shape, huge, right);
                const std::vector<uint8_t> want_left = expected_bytes(quant, left);
                const std::vector<uint8_t> want_right = expected_bytes(quant, right);
                const std::vector<uint8_t> want_apart = expected_bytes(other_quant, right);
                for (int level = VECTOR_PORTABLE; level <= jpeg_best_level(); ++level) {
                    const JpegKernels& kernels = jpeg_kernels_for(static_cast<VectorLevel>(level));
                    int32_t a[65], b[65];
                    std::memcpy(a, left, sizeof a);
                    std::memcpy(b, right, sizeof b);
                    uint8_t pair[8 * 19] = {}, single[8 * 11] = {}, apart_left[8 * 11] = {}, apart[8 * 11] = {};
                    kernels.idct_store_pair(a, b, scale, scale, pair, pair + 8, 19);
                    std::memcpy(a, left, sizeof a);
                    std::memcpy(b, right, sizeof b);
                    kernels.idct_store_pair(a, b, scale, other_scale, apart_left, apart, 11);
                    ASSERT_EQ(std::count(a, a + 64, 0) + std::count(b, b + 64, 0), 128) << "both blocks are left zero";
                    std::memcpy(a, left, sizeof a);
                    kernels.idct_store(a, scale, single, 11);
                    for (int n = 0; n < 64; ++n) {
                        const int row = n / 8, column = n % 8;
                        ASSERT_EQ(pair[19 * row + column], want_left[n])
                            << "level " << level << ", " << left_shape.name << " beside " << right_shape.name << ", trial " << trial;
                        ASSERT_EQ(pair[19 * row + 8 + column], want_right[n])
                            << "level " << level << ", " << right_shape.name << " right of " << left_shape.name << ", trial " << trial;
                        ASSERT_EQ(single[11 * row + column], want_left[n]) << "level " << level << ", " << left_shape.name << ", trial " << trial;
                        ASSERT_EQ(apart_left[11 * row + column], want_left[n]) << "level " << level << ", " << left_shape.name << " apart, trial " << trial;
                        ASSERT_EQ(apart[11 * row + column], want_apart[n])
                            << "level " << level << ", " << right_shape.name << " apart with its own scale, trial " << trial;
                    }
                    ASSERT_EQ(pair[19 * 7 + 16], 0) << "nothing is stored past the pair's 16 columns";
                    ASSERT_EQ(std::count(a, a + 64, 0) + std::count(b, b + 64, 0), 128) << "both blocks are left zero";
                }
            }
        }
    }
}

// T.81 Figure A.6: the zig-zag order gives each of the 64 positions one index, and walks
// the anti-diagonals (row + column the same) one after the other, the even ones upwards
// from the bottom left and the odd ones downwards from the top right. These rules leave
// one order only.
TEST(Idct, ZigzagWalksTheAntiDiagonalsInTurn)
{
    int32_t natural[64];  // the natural position of each zig-zag index
    std::fill(natural, natural + 64, -1);
    for (int n = 0; n < 64; ++n) {
        const int32_t k = jpeg_zigzag_index[n];
        ASSERT_TRUE(k >= 0 && k < 64) << "position " << n;
        ASSERT_EQ(natural[k], -1) << "index " << k << " given twice";
        natural[k] = n;
    }
    EXPECT_EQ(natural[0], 0);
    for (int k = 1; k < 64; ++k) {
        const int row = natural[k] / 8, column = natural[k] % 8;
        const int last_row = natural[k - 1] / 8, last_column = natural[k - 1] % 8;
        const int diagonal = row + column, last_diagonal = last_row + last_column;
        if (diagonal == last_diagonal)
            EXPECT_EQ(row, last_row + (diagonal % 2 == 0 ? -1 : 1)) << "index " << k;
        else
            EXPECT_EQ(diagonal, last_diagonal + 1) << "index " << k;
    }
}

struct Rgb {
    int r, g, b;
};

Rgb reference_rgb(int y, int cb, int cr)
{
    uint8_t pixel[3] = {static_cast<uint8_t>(y), static_cast<uint8_t>(cb), static_cast<uint8_t>(cr)};
    std::memset(&g_jpeg_reference, 0, sizeof g_jpeg_reference);
    g_jpeg_reference.width = 1;
    g_jpeg_reference.height = 1;
    g_jpeg_reference.pixels = pixel;
    jpeg_reference_ycc_to_rgb();
    return {pixel[0], pixel[1], pixel[2]};
}

TEST(Colour, KnownConversions)
{
    const std::pair<Rgb, Rgb> cases[] = {
        {{200, 100, 150}, {230, 195, 150}},
        {{128, 128, 128}, {128, 128, 128}},
        {{100, 50, 200}, {200, 76, 0}},
        {{255, 255, 255}, {255, 122, 255}},  // (127 * 365) >> 9 = 90, (127 * 176) >> 9 = 43
        {{0, 0, 0}, {0, 136, 0}},        // (-128 * 365) >> 9 = -92: shifts round down
    };
    for (const auto& [ycc, rgb] : cases) {
        const Rgb got = reference_rgb(ycc.r, ycc.g, ycc.b);
        EXPECT_EQ(got.r, rgb.r);
        EXPECT_EQ(got.g, rgb.g);
        EXPECT_EQ(got.b, rgb.b);
    }
}

// One row through the kernel table of a vector level into a buffer with guard bytes
// after the row: the row's bytes, or a failure when anything past them was written.
std::vector<uint8_t> row_at(int level, JpegFormat format, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int shift, int32_t length)
{
    const size_t bytes = static_cast<size_t>(jpeg_format_bytes[format]) * static_cast<size_t>(length);
    std::vector<uint8_t> out(bytes + 16, 0xA5);
    jpeg_kernels_for(static_cast<VectorLevel>(level)).ycc_row[format](y, cb, cr, shift, out.data(), length);
    for (size_t i = bytes; i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xA5) << "written past the row at level " << level << ", format " << format;
    out.resize(bytes);
    return out;
}

// R, G, B pixels in `format`, as the reference turns a decode block.
std::vector<uint8_t> rgb_as(const std::vector<uint8_t>& rgb, JpegFormat format)
{
    JpegDecoder frame{};
    frame.width = static_cast<int32_t>(rgb.size() / 3);
    frame.height = 1;
    frame.component_count = 3;
    std::vector<uint8_t> out(rgb.size() / 3 * jpeg_format_bytes[format]);
    jpeg_reference_convert(rgb.data(), frame, format, out.data());
    return out;
}

constexpr JpegFormat all_formats[] = {JPEG_FORMAT_RGB, JPEG_FORMAT_GREY, JPEG_FORMAT_SCREEN};

// All 2^24 inputs through every path and every format: rows with and without the doubled
// chroma, and lengths that leave every tail.
TEST(Colour, EveryInputThroughEveryPath)
{
    const int32_t count = 1 << 16;
    std::vector<uint8_t> y(count + 7), cb(count), cr(count), half_cb(count / 2 + 8), half_cr(count / 2 + 8);
    std::vector<uint8_t> interleaved(3 * count);
    for (int y_value = 0; y_value < 256; ++y_value) {
        std::memset(&g_jpeg_reference, 0, sizeof g_jpeg_reference);
        for (int32_t i = 0; i < count; ++i) {
            y[i] = static_cast<uint8_t>((y_value + i) & 255);
            cb[i] = static_cast<uint8_t>(i >> 8);
            cr[i] = static_cast<uint8_t>(i & 255);
            interleaved[3 * i] = y[i];
            interleaved[3 * i + 1] = cb[i];
            interleaved[3 * i + 2] = cr[i];
        }
        std::vector<uint8_t> reference = interleaved;
        g_jpeg_reference.width = count;
        g_jpeg_reference.height = 1;
        g_jpeg_reference.pixels = reference.data();
        jpeg_reference_ycc_to_rgb();
        const int32_t length = count - (y_value % 17);
        reference.resize(3 * static_cast<size_t>(length));
        for (const JpegFormat format : all_formats) {
            const std::vector<uint8_t> expected = rgb_as(reference, format);
            for (int level = VECTOR_PORTABLE; level <= jpeg_best_level(); ++level)
                ASSERT_EQ(row_at(level, format, y.data(), cb.data(), cr.data(), 0, length), expected)
                    << "level " << level << ", format " << format << ", " << y_value;
        }
    }
    // Doubled chroma: pixel x takes chroma x / 2.
    std::mt19937 random(8);
    for (int trial = 0; trial < 200; ++trial) {
        const int32_t length = 1 + static_cast<int32_t>(trial < 40 ? trial : random() % 2000);
        std::vector<uint8_t> pixels(3 * length);
        for (int32_t x = 0; x < length; ++x) {
            y[x] = static_cast<uint8_t>(random());
            if (x % 2 == 0) {
                half_cb[x / 2] = static_cast<uint8_t>(random());
                half_cr[x / 2] = static_cast<uint8_t>(random());
            }
            const Rgb rgb = reference_rgb(y[x], half_cb[x / 2], half_cr[x / 2]);
            pixels[3 * x] = static_cast<uint8_t>(rgb.r);
            pixels[3 * x + 1] = static_cast<uint8_t>(rgb.g);
            pixels[3 * x + 2] = static_cast<uint8_t>(rgb.b);
        }
        for (const JpegFormat format : all_formats) {
            const std::vector<uint8_t> expected = rgb_as(pixels, format);
            for (int level = VECTOR_PORTABLE; level <= jpeg_best_level(); ++level)
                ASSERT_EQ(row_at(level, format, y.data(), half_cb.data(), half_cr.data(), 1, length), expected)
                    << "level " << level << ", format " << format;
        }
    }
}

// A grey row in every format: the byte itself, R = G = B, or B = G = R and 0xFF, and
// nothing written past the row.
TEST(Colour, GreyRowsInEveryFormat)
{
    std::vector<uint8_t> grey(300);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<uint8_t>(i * 7 + 3);
    JpegDecoder frame{};
    frame.width = static_cast<int32_t>(grey.size());
    frame.height = 1;
    frame.component_count = 1;
    for (const JpegFormat format : all_formats) {
        const size_t bytes = grey.size() * jpeg_format_bytes[format];
        std::vector<uint8_t> expected(bytes), out(bytes + 8, 0xA5);
        jpeg_reference_convert(grey.data(), frame, format, expected.data());
        jpeg_grey_row(grey.data(), format, out.data(), frame.width);
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + bytes, out.end()), std::vector<uint8_t>(8, 0xA5)) << "format " << format;
        out.resize(bytes);
        EXPECT_EQ(out, expected) << "format " << format;
    }
}

}  // namespace
