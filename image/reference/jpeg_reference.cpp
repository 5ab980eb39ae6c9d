#include "image/reference/jpeg_reference.h"

#include "core/mem.h"

JpegDecoder g_jpeg_reference;

static JpegDecoder& ref = g_jpeg_reference;

// T.81 Figure A.6: for natural position n (row-major), the coefficient's zig-zag index.
static constexpr int32_t zigzag_index[64] = {
    0,  1,  5,  6,  14, 15, 27, 28,
    2,  4,  7,  13, 16, 26, 29, 42,
    3,  8,  12, 17, 25, 30, 41, 43,
    9,  11, 18, 24, 31, 40, 44, 53,
    10, 19, 23, 32, 39, 45, 52, 54,
    20, 22, 33, 38, 46, 51, 55, 60,
    21, 34, 37, 47, 50, 56, 59, 61,
    35, 36, 48, 49, 57, 58, 62, 63,
};

// 512 * sqrt(2) * cos(k * pi / 16) rounded down, entry 0 being 512.
static constexpr int32_t aan_scale[8] = {512, 710, 668, 602, 512, 402, 277, 141};

// Two's-complement 32-bit arithmetic without undefined overflow.
static int32_t wrap_add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
static int32_t wrap_sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
static int32_t wrap_mul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
static int32_t fixed_mul(int32_t a, int32_t k) { return wrap_mul(a, k) >> 9; }

int jpeg_reference_read_byte()
{
    const int byte = std::fgetc(ref.stream);
    if (byte == EOF) {
        ref.at_end = 1;  // cur_byte keeps its value
        return ref.cur_byte;
    }
    ref.cur_byte = static_cast<uint8_t>(byte);
    ref.bit_pos = 0;
    return byte;
}

int jpeg_reference_read_word()
{
    int high = std::fgetc(ref.stream);
    int low = std::fgetc(ref.stream);
    if (high == EOF || low == EOF)
        ref.at_end = 1;
    high = high == EOF ? 0 : high;
    low = low == EOF ? 0 : low;
    return high * 256 + low;
}

static int ref_fail(JpegError error)
{
    ref.error = error;
    return 0;
}

static int ref_read_frame(int length)
{
    jpeg_reference_read_byte();
    ref.height = jpeg_reference_read_word();
    ref.width = jpeg_reference_read_word();
    ref.component_count = jpeg_reference_read_byte();
    if (length != 8 + 3 * ref.component_count)
        return ref_fail(JPEG_ERROR_FRAME_LENGTH);
    if (ref.component_count != 1 && ref.component_count != 3)
        return ref_fail(JPEG_ERROR_COMPONENTS);
    for (int c = 0; c < ref.component_count; ++c) {
        JpegComponent& component = ref.components[c];
        component.id = jpeg_reference_read_byte();
        const int factors = jpeg_reference_read_byte();
        component.h = factors >> 4;
        component.v = factors & 15;
        component.quant_table = jpeg_reference_read_byte();
        if (component.quant_table > 3)
            return ref_fail(JPEG_ERROR_QUANT_ID);
    }
    if (ref.at_end)
        return ref_fail(JPEG_ERROR_TRUNCATED);
    if (ref.width == 0 || ref.height == 0 || ref.width > JPEG_DIMENSION_LIMIT || ref.height > JPEG_DIMENSION_LIMIT)
        return ref_fail(JPEG_ERROR_SIZE);
    for (int c = 0; c < ref.component_count; ++c) {
        const JpegComponent& component = ref.components[c];
        if (component.h == 0 || component.v == 0)
            return ref_fail(JPEG_ERROR_SAMPLING);
        if (ref.components[0].h % component.h != 0 || ref.components[0].v % component.v != 0)
            return ref_fail(JPEG_ERROR_SAMPLING);
    }
    return 1;
}

static int ref_read_huffman(int length)
{
    int remaining = length - 2;
    while (remaining > 0) {
        const int class_and_id = jpeg_reference_read_byte();
        if ((class_and_id & 15) > 3)
            return ref_fail(JPEG_ERROR_HUFFMAN_ID);
        HuffmanTable& table = (class_and_id & 0x10) ? ref.ac_tables[class_and_id & 15] : ref.dc_tables[class_and_id & 15];
        int total = 0;
        for (int n = 0; n < 16; ++n) {
            table.counts[n] = static_cast<uint8_t>(jpeg_reference_read_byte());
            total += table.counts[n];
        }
        if (total > 256)
            return ref_fail(JPEG_ERROR_HUFFMAN_COUNT);
        for (int k = 0; k < total; ++k)
            table.values[k] = static_cast<uint8_t>(jpeg_reference_read_byte());
        // T.81 Annex C: canonical codes in order of length.
        int code = 0;
        int k = 0;
        for (int n = 1; n <= 16; ++n) {
            for (int i = 0; i < table.counts[n - 1]; ++i) {
                table.lengths[k] = static_cast<uint8_t>(n);
                table.codes[k] = static_cast<uint16_t>(code);
                ++code;
                ++k;
            }
            code = code * 2;
        }
        remaining = remaining - 17 - total;
    }
    return 1;
}

static int ref_read_quant(int length)
{
    int remaining = length - 2;
    while (remaining > 0) {
        const int precision_and_id = jpeg_reference_read_byte();
        const int precision = precision_and_id >> 4;
        const int id = precision_and_id & 15;
        if (id > 3)
            return ref_fail(JPEG_ERROR_QUANT_ID);
        for (int i = 0; i < 64; ++i)
            ref.quant_tables[id][i] = precision == 0 ? jpeg_reference_read_byte() : jpeg_reference_read_word();
        remaining = remaining - 65 - (precision == 0 ? 0 : 64);
    }
    return 1;
}

static int ref_read_scan()
{
    const int entries = jpeg_reference_read_byte();
    for (int e = 0; e < entries; ++e) {
        const int selector = jpeg_reference_read_byte();
        const int tables = jpeg_reference_read_byte();
        for (int c = 0; c < ref.component_count; ++c) {
            if (ref.components[c].id == selector) {
                ref.components[c].dc_table = tables >> 4;
                ref.components[c].ac_table = tables & 15;
                if (ref.components[c].dc_table > 3 || ref.components[c].ac_table > 3)
                    return ref_fail(JPEG_ERROR_HUFFMAN_ID);
            }
        }
    }
    jpeg_reference_read_byte();
    jpeg_reference_read_byte();
    jpeg_reference_read_byte();
    if (ref.at_end)
        return ref_fail(JPEG_ERROR_TRUNCATED);
    if (ref.component_count == 0)
        return ref_fail(JPEG_ERROR_NO_FRAME);
    return 1;
}

int jpeg_reference_read_headers()
{
    for (;;) {
        const int first = jpeg_reference_read_byte();
        if (ref.at_end)
            return ref_fail(JPEG_ERROR_TRUNCATED);
        if (first != 0xFF)
            return ref_fail(JPEG_ERROR_NO_MARKER);
        const int code = jpeg_reference_read_byte();
        if (ref.at_end)
            return ref_fail(JPEG_ERROR_TRUNCATED);
        if (code == 0xD8)
            continue;
        const int length = jpeg_reference_read_word();
        if (ref.at_end)
            return ref_fail(JPEG_ERROR_TRUNCATED);
        int ok = 1;
        if (code == 0xC0) {
            ok = ref_read_frame(length);
        } else if (code >= 0xC1 && code <= 0xCF && code != 0xC4 && code != 0xCC) {
            return ref_fail(JPEG_ERROR_NOT_BASELINE);
        } else if (code == 0xC4) {
            ok = ref_read_huffman(length);
        } else if (code == 0xD9) {
            return ref_fail(JPEG_ERROR_EARLY_EOI);
        } else if (code == 0xDA) {
            return ref_read_scan();
        } else if (code == 0xDB) {
            ok = ref_read_quant(length);
        } else if (code == 0xDD) {
            ref.restart_interval = jpeg_reference_read_word();
        } else if (code == 0xEE && length >= 2) {
            jpeg_read_adobe(ref, length, jpeg_reference_read_byte);
        } else {
            if (length < 2)
                return ref_fail(JPEG_ERROR_SEGMENT_LENGTH);
            // A stream that cannot seek that far has no bytes there.
            if (std::fseek(ref.stream, length - 2, SEEK_CUR) != 0)
                ref.at_end = 1;
        }
        if (!ok)
            return 0;
        if (ref.at_end)
            return ref_fail(JPEG_ERROR_TRUNCATED);
    }
}

// One data byte into cur_byte: stuffed 0xFF 0x00 gives 0xFF, fill 0xFF bytes before a
// marker are passed over, restart markers clear the predictions, every marker is dropped.
// A fetch that meets the end of the file ends with cur_byte as it stands.
static void ref_fetch()
{
    for (;;) {
        jpeg_reference_read_byte();
        if (ref.at_end)
            return;
        if (ref.cur_byte != 0xFF)
            return;
        do {
            jpeg_reference_read_byte();
            if (ref.at_end)
                return;
        } while (ref.cur_byte == 0xFF);
        const int marker = ref.cur_byte;
        if (marker >= 0xD0 && marker <= 0xD7) {
            ref.dc_pred[0] = 0;
            ref.dc_pred[1] = 0;
            ref.dc_pred[2] = 0;
        }
        if (marker == 0x00) {
            ref.cur_byte = 0xFF;
            return;
        }
    }
}

int jpeg_reference_read_bit()
{
    if (ref.bit_pos == 0)
        ref_fetch();
    const int bit = (ref.cur_byte >> (7 - ref.bit_pos)) & 1;
    ref.bit_pos = (ref.bit_pos + 1) % 8;
    return bit;
}

int jpeg_reference_decode_symbol(const HuffmanTable& table)
{
    int total = 0;
    for (int n = 0; n < 16; ++n)
        total += table.counts[n];
    int code = 0;
    for (int n = 1; n <= 16; ++n) {
        code = code * 2 + jpeg_reference_read_bit();
        for (int k = 0; k < total; ++k)
            if (table.lengths[k] == n && table.codes[k] == code)
                return table.values[k];
    }
    return code;
}

int32_t jpeg_reference_receive_extend(int size)
{
    int32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value * 2 + jpeg_reference_read_bit();
    if (size == 0)
        return 0;
    if ((value >> (size - 1)) & 1)
        return value;
    return value - ((1 << size) - 1);
}

// One one-dimensional transform of eight values x[0], x[step], ... in place.
static void ref_idct_line(int32_t* x, int step)
{
    const int32_t x0 = x[0], x1 = x[step], x2 = x[2 * step], x3 = x[3 * step];
    const int32_t x4 = x[4 * step], x5 = x[5 * step], x6 = x[6 * step], x7 = x[7 * step];
    const int32_t t10 = wrap_add(x0, x4);
    const int32_t t11 = wrap_sub(x0, x4);
    const int32_t t13 = wrap_add(x2, x6);
    const int32_t t12 = wrap_sub(fixed_mul(wrap_sub(x2, x6), 724), t13);
    const int32_t e0 = wrap_add(t10, t13);
    const int32_t e3 = wrap_sub(t10, t13);
    const int32_t e1 = wrap_add(t11, t12);
    const int32_t e2 = wrap_sub(t11, t12);
    const int32_t z13 = wrap_add(x5, x3);
    const int32_t z10 = wrap_sub(x5, x3);
    const int32_t z11 = wrap_add(x1, x7);
    const int32_t z12 = wrap_sub(x1, x7);
    const int32_t o7 = wrap_add(z11, z13);
    const int32_t z5 = fixed_mul(wrap_add(z12, z10), 946);
    const int32_t o6 = wrap_sub(wrap_sub(z5, fixed_mul(z10, 1337)), o7);
    const int32_t o5 = wrap_sub(fixed_mul(wrap_sub(z11, z13), 724), o6);
    const int32_t o4 = wrap_add(wrap_sub(fixed_mul(z12, 554), z5), o5);
    x[0] = wrap_add(e0, o7);
    x[7 * step] = wrap_sub(e0, o7);
    x[step] = wrap_add(e1, o6);
    x[6 * step] = wrap_sub(e1, o6);
    x[2 * step] = wrap_add(e2, o5);
    x[5 * step] = wrap_sub(e2, o5);
    x[4 * step] = wrap_add(e3, o4);
    x[3 * step] = wrap_sub(e3, o4);
}

void jpeg_reference_idct(int32_t* block)
{
    for (int column = 0; column < 8; ++column)
        ref_idct_line(block + column, 8);
    for (int row = 0; row < 8; ++row)
        ref_idct_line(block + 8 * row, 1);
}

void jpeg_reference_dequantise(const int32_t* quant, const int32_t* coef_block, int32_t* sample_block)
{
    for (int r = 0; r < 8; ++r) {
        for (int j = 0; j < 8; ++j) {
            const int n = 8 * r + j;
            const int z = zigzag_index[n];
            const int32_t product = wrap_mul(wrap_mul(wrap_mul(quant[z], coef_block[z]), aan_scale[r]), aan_scale[j]);
            sample_block[n] = product >> 9;
        }
    }
}

// Decodes one block of component c into 64 bytes, row-major.
static void ref_decode_block(int c, uint8_t* out)
{
    const JpegComponent& component = ref.components[c];
    int32_t coef_block[64];
    int32_t sample_block[64];
    const int s = jpeg_reference_decode_symbol(ref.dc_tables[component.dc_table]) & 15;
    const int32_t difference = jpeg_reference_receive_extend(s);
    ref.dc_pred[c] = wrap_add(ref.dc_pred[c], difference);
    coef_block[0] = ref.dc_pred[c];
    int k = 1;
    while (k < 64) {
        const int symbol = jpeg_reference_decode_symbol(ref.ac_tables[component.ac_table]);
        if (symbol == 0) {
            while (k < 64)
                coef_block[k++] = 0;
            break;
        }
        const int run = (symbol >> 4) & 15;
        const int size = symbol & 15;
        for (int i = 0; i < run; ++i) {
            if (k < 64)
                coef_block[k] = 0;
            ++k;
        }
        const int32_t value = jpeg_reference_receive_extend(size);
        if (k < 64)
            coef_block[k] = value;
        ++k;
    }
    jpeg_reference_dequantise(ref.quant_tables[component.quant_table], coef_block, sample_block);
    jpeg_reference_idct(sample_block);
    for (int n = 0; n < 64; ++n) {
        int32_t value = (sample_block[n] >> 12) + 128;
        if (value < 0)
            value = 0;
        if (value > 255)
            value = 255;
        out[n] = static_cast<uint8_t>(value);
    }
}

void jpeg_reference_decode_scan()
{
    const int count = ref.component_count;
    int fx[3] = {1, 1, 1};
    int fy[3] = {1, 1, 1};
    int blocks_h[3];
    int blocks_v[3];
    for (int c = 0; c < count; ++c) {
        blocks_h[c] = ref.components[c].h;
        blocks_v[c] = ref.components[c].v;
    }
    if (count == 3) {
        for (int c = 1; c < 3; ++c) {
            fx[c] = ref.components[0].h / ref.components[c].h;
            fy[c] = ref.components[0].v / ref.components[c].v;
        }
    } else {
        // A lone component is a non-interleaved scan (T.81 A.2.2): one block an MCU.
        blocks_h[0] = 1;
        blocks_v[0] = 1;
    }
    ref.dc_pred[0] = ref.dc_pred[1] = ref.dc_pred[2] = 0;
    const int mcu_width = 8 * blocks_h[0];
    const int mcu_height = 8 * blocks_v[0];
    int mcu_index = 0;
    uint8_t samples[64];
    for (int y0 = 0; y0 < ref.height; y0 += mcu_height) {
        for (int x0 = 0; x0 < ref.width; x0 += mcu_width) {
            // Each restart interval starts on a byte boundary with cleared predictions.
            if (ref.restart_interval != 0 && mcu_index % ref.restart_interval == 0) {
                ref.bit_pos = 0;
                ref.dc_pred[0] = ref.dc_pred[1] = ref.dc_pred[2] = 0;
            }
            ++mcu_index;
            for (int c = 0; c < count; ++c) {
                for (int by = 0; by < blocks_v[c]; ++by) {
                    for (int bx = 0; bx < blocks_h[c]; ++bx) {
                        ref_decode_block(c, samples);
                        for (int yy = 0; yy < 8; ++yy) {
                            for (int xx = 0; xx < 8; ++xx) {
                                for (int i = 0; i < fy[c]; ++i) {
                                    for (int j = 0; j < fx[c]; ++j) {
                                        const int px = x0 + (8 * bx + xx) * fx[c] + j;
                                        const int py = y0 + (8 * by + yy) * fy[c] + i;
                                        if (px < ref.width && py < ref.height)
                                            ref.pixels[(py * ref.width + px) * count + c] = samples[8 * yy + xx];
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

static uint8_t ref_clamp(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

void jpeg_reference_ycc_to_rgb()
{
    const int64_t count = static_cast<int64_t>(ref.width) * ref.height;
    for (int64_t i = 0; i < count; ++i) {
        uint8_t* pixel = ref.pixels + 3 * i;
        const int y = pixel[0];
        const int cb = pixel[1] - 128;
        const int cr = pixel[2] - 128;
        pixel[0] = ref_clamp(y + ((cr * 717) >> 9));
        pixel[1] = ref_clamp(y - ((cr * 365) >> 9) - ((cb * 176) >> 9));
        pixel[2] = ref_clamp(y + ((cb * 907) >> 9));
    }
}

// The MCUs of the walk, each with all its blocks; a lone component has one block an MCU.
static int64_t ref_scan_blocks()
{
    if (ref.component_count == 1)
        return int64_t{(ref.width + 7) / 8} * ((ref.height + 7) / 8);
    const int mcu_width = 8 * ref.components[0].h;
    const int mcu_height = 8 * ref.components[0].v;
    int64_t blocks_per_mcu = 0;
    for (int c = 0; c < ref.component_count; ++c)
        blocks_per_mcu += ref.components[c].h * ref.components[c].v;
    return int64_t{(ref.width + mcu_width - 1) / mcu_width} * ((ref.height + mcu_height - 1) / mcu_height) * blocks_per_mcu;
}

// Each block takes at least two bits of the bytes from here to the end of the file; only
// a large frame is held to that. A stream that cannot seek has no known end and is not
// bounded.
static bool ref_data_holds_blocks()
{
    if (ref_scan_blocks() <= JPEG_UNBOUNDED_BLOCKS)
        return true;
    const long here = std::ftell(ref.stream);
    if (here < 0 || std::fseek(ref.stream, 0, SEEK_END) != 0)
        return true;
    const long end = std::ftell(ref.stream);
    if (end < 0 || std::fseek(ref.stream, here, SEEK_SET) != 0)
        return true;
    return ref_scan_blocks() <= (int64_t{end} - here) * JPEG_BLOCKS_PER_DATA_BYTE;
}

uint8_t* jpeg_reference_decode_stream(FILE* stream)
{
    mem_fill(&ref, sizeof ref, 0);
    ref.stream = stream;
    if (!jpeg_reference_read_headers())
        return nullptr;
    if (!ref_data_holds_blocks()) {
        ref.error = JPEG_ERROR_SCAN_DATA;
        return nullptr;
    }
    const uint32_t size = static_cast<uint32_t>(ref.width) * static_cast<uint32_t>(ref.height) * 3u;
    ref.pixels = static_cast<uint8_t*>(mem_alloc(MEM_STORAGE, size, "jpeg reference"));
    if (!ref.pixels) {
        ref.error = JPEG_ERROR_MEMORY;
        return nullptr;
    }
    jpeg_reference_decode_scan();
    if (ref.component_count == 3 && !jpeg_components_are_rgb(ref))
        jpeg_reference_ycc_to_rgb();
    return ref.pixels;
}

void jpeg_reference_convert(const uint8_t* block, const JpegDecoder& frame, JpegFormat format, uint8_t* out)
{
    const int64_t count = static_cast<int64_t>(frame.width) * frame.height;
    for (int64_t i = 0; i < count; ++i) {
        uint8_t rgb[3];
        for (int c = 0; c < 3; ++c)
            rgb[c] = frame.component_count == 1 ? block[i] : block[3 * i + c];
        // Every format is named; -Wswitch reports one that is not.
        switch (format) {
        case JPEG_FORMAT_RGB:
            for (int c = 0; c < 3; ++c)
                out[3 * i + c] = rgb[c];
            break;
        case JPEG_FORMAT_GREY:
            out[i] = static_cast<uint8_t>((rgb[0] + rgb[1] + rgb[2]) / 3);
            break;
        case JPEG_FORMAT_SCREEN:
            out[4 * i] = rgb[2];
            out[4 * i + 1] = rgb[1];
            out[4 * i + 2] = rgb[0];
            out[4 * i + 3] = 0xFF;
            break;
        case JPEG_FORMAT_COUNT:
            break;
        }
    }
}
