// The decoder's front half: the buffered byte reader over the picture file and the
// marker loop that fills g_jpeg with the frame, the tables and the restart interval.
#include "image/jpeg.h"

#include "core/mem.h"
#include "image/jpeg_bits.h"
#include "image/jpeg_work.h"

JpegDecoder g_jpeg;
bool (*g_jpeg_stop)() = nullptr;

static constexpr const char* jpeg_error_texts[JPEG_ERROR_COUNT] = {
#define JPEG_ERROR_TEXT(code, text) text,
    JPEG_ERRORS(JPEG_ERROR_TEXT)
#undef JPEG_ERROR_TEXT
};

const char* jpeg_error_text(JpegError error)
{
    if (error < 0 || error >= JPEG_ERROR_COUNT)
        return "unknown error";
    return jpeg_error_texts[error];
}

int jpeg_begin(FILE* stream)
{
    mem_fill(&g_jpeg, sizeof g_jpeg, 0);
    g_jpeg.stream = stream;
    g_jpeg.read_buffer = jpeg_work_read();
    if (!g_jpeg.read_buffer) {
        g_jpeg.error = JPEG_ERROR_MEMORY;
        return 0;
    }
    return 1;
}

void jpeg_end()
{
    jpeg_work_end();
    g_jpeg.read_buffer = nullptr;
    g_jpeg.read_pos = g_jpeg.read_end = 0;
}

int jpeg_refill()
{
    if (g_jpeg.at_end)
        return 0;
    const size_t got = std::fread(g_jpeg.read_buffer, 1, JPEG_READ_BUFFER_SIZE, g_jpeg.stream);
    g_jpeg.read_pos = 0;
    g_jpeg.read_end = static_cast<uint32_t>(got);
    if (got == 0) {
        g_jpeg.at_end = 1;
        return 0;
    }
    return 1;
}

// The next byte of the stream, -1 past its end; cur_byte is left alone.
static int jpeg_next_byte()
{
    if (g_jpeg.read_pos == g_jpeg.read_end && !jpeg_refill())
        return -1;
    return g_jpeg.read_buffer[g_jpeg.read_pos++];
}

int jpeg_read_byte()
{
    const int byte = jpeg_next_byte();
    if (byte < 0)
        return -1;
    g_jpeg.cur_byte = static_cast<uint8_t>(byte);
    g_jpeg.bit_pos = 0;
    return byte;
}

// A header field byte, read like every single byte; 0 past the end of the file (the
// segment is then refused as truncated once it has been read).
static int jpeg_field_byte()
{
    const int byte = jpeg_read_byte();
    return byte < 0 ? 0 : byte;
}

int jpeg_read_word()
{
    const int high = jpeg_next_byte();
    const int low = jpeg_next_byte();
    return (high < 0 ? 0 : high) * 256 + (low < 0 ? 0 : low);
}

// Moves the stream forward by `count` bytes, through the buffer.
static void jpeg_skip(uint32_t count)
{
    while (count > 0) {
        if (g_jpeg.read_pos == g_jpeg.read_end && !jpeg_refill())
            return;
        uint32_t step = g_jpeg.read_end - g_jpeg.read_pos;
        if (step > count)
            step = count;
        g_jpeg.read_pos += step;
        count -= step;
    }
}

static int jpeg_fail(JpegError error)
{
    g_jpeg.error = error;
    return 0;
}

// B.2.2 frame header. Nf, the table ids and the sampling factors are checked as they are
// read so that nothing lands outside components or the later walks.
static int jpeg_read_frame_header(int length)
{
    jpeg_field_byte();  // P: 8-bit samples assumed
    g_jpeg.height = jpeg_read_word();
    g_jpeg.width = jpeg_read_word();
    g_jpeg.component_count = jpeg_field_byte();
    if (length != 8 + 3 * g_jpeg.component_count)
        return jpeg_fail(JPEG_ERROR_FRAME_LENGTH);
    // Two components have no upsampling rule; more than three do not fit the model.
    if (g_jpeg.component_count != 1 && g_jpeg.component_count != 3)
        return jpeg_fail(JPEG_ERROR_COMPONENTS);
    for (int c = 0; c < g_jpeg.component_count; ++c) {
        JpegComponent& component = g_jpeg.components[c];
        component.id = jpeg_field_byte();
        const int factors = jpeg_field_byte();
        component.h = factors >> 4;
        component.v = factors & 15;
        component.quant_table = jpeg_field_byte();
        if (component.quant_table >= JPEG_MAX_TABLES)
            return jpeg_fail(JPEG_ERROR_QUANT_ID);
    }
    if (g_jpeg.at_end)
        return jpeg_fail(JPEG_ERROR_TRUNCATED);
    // Y = 0 (height from a DNL segment) is not supported; the bound keeps every buffer
    // size within 32 bits.
    if (g_jpeg.width == 0 || g_jpeg.height == 0 || g_jpeg.width > JPEG_DIMENSION_LIMIT ||
        g_jpeg.height > JPEG_DIMENSION_LIMIT)
        return jpeg_fail(JPEG_ERROR_SIZE);
    const JpegComponent& first = g_jpeg.components[0];
    for (int c = 0; c < g_jpeg.component_count; ++c) {
        const JpegComponent& component = g_jpeg.components[c];
        if (component.h == 0 || component.v == 0)
            return jpeg_fail(JPEG_ERROR_SAMPLING);
        // Every component is upsampled by a whole factor to component 0's grid.
        if (first.h % component.h != 0 || first.v % component.v != 0)
            return jpeg_fail(JPEG_ERROR_SAMPLING);
    }
    return 1;
}

// B.2.4.2 Huffman tables, codes assigned as in T.81 Annex C.
static int jpeg_read_huffman(int length)
{
    int remaining = length - 2;
    while (remaining > 0) {
        const int class_and_id = jpeg_field_byte();
        const int id = class_and_id & 15;
        if (id >= JPEG_MAX_TABLES)
            return jpeg_fail(JPEG_ERROR_HUFFMAN_ID);
        HuffmanTable& table = (class_and_id & 0x10) ? g_jpeg.ac_tables[id] : g_jpeg.dc_tables[id];
        int total = 0;
        for (uint8_t& count : table.counts) {
            count = static_cast<uint8_t>(jpeg_field_byte());
            total += count;
        }
        if (total > 256)
            return jpeg_fail(JPEG_ERROR_HUFFMAN_COUNT);
        for (int k = 0; k < total; ++k)
            table.values[k] = static_cast<uint8_t>(jpeg_field_byte());
        int code = 0;
        int k = 0;
        for (int n = 1; n <= 16; ++n) {
            for (int i = 0; i < table.counts[n - 1]; ++i, ++k, ++code) {
                table.lengths[k] = static_cast<uint8_t>(n);
                table.codes[k] = static_cast<uint16_t>(code);
            }
            code *= 2;
        }
        remaining -= 17 + total;
    }
    return 1;
}

// B.2.4.1 quantisation tables: Pq 0 gives byte values, any other Pq big-endian words.
static int jpeg_read_quant(int length)
{
    int remaining = length - 2;
    while (remaining > 0) {
        const int precision_and_id = jpeg_field_byte();
        const int id = precision_and_id & 15;
        const bool words = (precision_and_id >> 4) != 0;
        if (id >= JPEG_MAX_TABLES)
            return jpeg_fail(JPEG_ERROR_QUANT_ID);
        for (int32_t& value : g_jpeg.quant_tables[id])
            value = words ? jpeg_read_word() : jpeg_field_byte();
        remaining -= words ? 129 : 65;
    }
    return 1;
}

// B.2.3 scan header: only assigns the entropy tables; every frame component is decoded.
static int jpeg_read_scan()
{
    const int entries = jpeg_field_byte();
    for (int e = 0; e < entries; ++e) {
        const int selector = jpeg_field_byte();
        const int tables = jpeg_field_byte();
        for (int c = 0; c < g_jpeg.component_count; ++c) {
            JpegComponent& component = g_jpeg.components[c];
            if (component.id != selector)
                continue;
            component.dc_table = tables >> 4;
            component.ac_table = tables & 15;
            if (component.dc_table >= JPEG_MAX_TABLES || component.ac_table >= JPEG_MAX_TABLES)
                return jpeg_fail(JPEG_ERROR_HUFFMAN_ID);
        }
    }
    jpeg_field_byte();  // Ss
    jpeg_field_byte();  // Se
    jpeg_field_byte();  // Ah, Al
    if (g_jpeg.at_end)
        return jpeg_fail(JPEG_ERROR_TRUNCATED);
    if (g_jpeg.component_count == 0)
        return jpeg_fail(JPEG_ERROR_NO_FRAME);
    return 1;
}

int jpeg_read_headers()
{
    for (;;) {
        const int first = jpeg_read_byte();
        if (first < 0)
            return jpeg_fail(JPEG_ERROR_TRUNCATED);
        if (first != 0xFF)
            return jpeg_fail(JPEG_ERROR_NO_MARKER);
        // A second 0xFF is taken as the marker code itself, not as a fill byte.
        const int code = jpeg_read_byte();
        if (code < 0)
            return jpeg_fail(JPEG_ERROR_TRUNCATED);
        if (code == 0xD8)
            continue;
        const int length = jpeg_read_word();
        if (g_jpeg.at_end)
            return jpeg_fail(JPEG_ERROR_TRUNCATED);
        int ok = 1;
        switch (code) {
        case 0xC0:
            ok = jpeg_read_frame_header(length);
            break;
        case 0xC1: case 0xC2: case 0xC3: case 0xC5: case 0xC6: case 0xC7:
        case 0xC8: case 0xC9: case 0xCA: case 0xCB: case 0xCD: case 0xCE: case 0xCF:
            return jpeg_fail(JPEG_ERROR_NOT_BASELINE);
        case 0xC4:
            ok = jpeg_read_huffman(length);
            break;
        case 0xD9:
            return jpeg_fail(JPEG_ERROR_EARLY_EOI);
        case 0xDA:
            return jpeg_read_scan();
        case 0xDB:
            ok = jpeg_read_quant(length);
            break;
        case 0xDD:
            g_jpeg.restart_interval = jpeg_read_word();
            break;
        case 0xEE:
            if (length < 2)
                return jpeg_fail(JPEG_ERROR_SEGMENT_LENGTH);
            jpeg_read_adobe(g_jpeg, length, jpeg_field_byte);
            break;
        default:
            // APPn, COM, DAC, DNL, RSTn and the rest. A length below 2 would step back
            // into the length field, whose first byte is never 0xFF: refused here.
            if (length < 2)
                return jpeg_fail(JPEG_ERROR_SEGMENT_LENGTH);
            jpeg_skip(static_cast<uint32_t>(length - 2));
            break;
        }
        if (!ok)
            return 0;
        if (g_jpeg.at_end)
            return jpeg_fail(JPEG_ERROR_TRUNCATED);
    }
}
