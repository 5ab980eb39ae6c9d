#include "image/jpeg_bits.h"

#include <cstring>

void jpeg_lookup_build(const HuffmanTable& table, JpegHuffmanLookup* lookup)
{
    int entry = 0;
    for (int n = 1; n <= 16; ++n) {
        lookup->first_entry[n] = entry;
        lookup->entry_count[n] = table.counts[n - 1];
        lookup->first_code[n] = lookup->entry_count[n] > 0 ? table.codes[entry] : 0;
        entry += table.counts[n - 1];
    }
    std::memcpy(lookup->values, table.values, sizeof lookup->values);
    // Canonical codes of one length are consecutive modulo 2^16, so code c of length n
    // is entry first_entry[n] + i with i = (c - first_code[n]) mod 2^16 when i is below
    // the count; taking the shortest length first is the order of the linear search.
    for (uint32_t bits = 0; bits < (1u << JPEG_LOOKAHEAD_BITS); ++bits) {
        uint16_t found = 0;
        for (int n = 1; n <= JPEG_LOOKAHEAD_BITS && found == 0; ++n) {
            const int32_t code = static_cast<int32_t>(bits >> (JPEG_LOOKAHEAD_BITS - n));
            const uint32_t i = static_cast<uint32_t>(code - lookup->first_code[n]) & 0xFFFF;
            if (i < static_cast<uint32_t>(lookup->entry_count[n]))
                found = static_cast<uint16_t>(table.values[lookup->first_entry[n] + i] | n << 8);
        }
        lookup->lookahead[bits] = found;
        lookup->coefficient[bits] = 0;
        const int length = found >> 8;
        const int symbol = found & 0xFF;
        const int size = symbol & 15;
        if (found != 0 && length + size <= JPEG_LOOKAHEAD_BITS) {
            int32_t value = 0;
            if (size > 0) {
                const int32_t raw = static_cast<int32_t>(bits >> (JPEG_LOOKAHEAD_BITS - length - size)) & ((1 << size) - 1);
                value = raw < (1 << (size - 1)) ? raw - ((1 << size) - 1) : raw;
            }
            const int32_t run = symbol == 0 ? 64 : symbol >> 4;
            lookup->coefficient[bits] = static_cast<int32_t>(static_cast<uint32_t>(value) << 16) | run << 8 | (length + size);
        }
    }
}

int jpeg_decode_long_symbol(JpegBits* bits, const JpegHuffmanLookup& lookup)
{
    const int32_t code16 = static_cast<int32_t>(bits->cursor.buffer >> 48);
    for (int n = JPEG_LOOKAHEAD_BITS + 1; n <= 16; ++n) {
        const int32_t code = code16 >> (16 - n);
        const uint32_t i = static_cast<uint32_t>(code - lookup.first_code[n]) & 0xFFFF;
        if (i < static_cast<uint32_t>(lookup.entry_count[n])) {
            jpeg_bits_skip(bits->cursor, n);
            return lookup.values[lookup.first_entry[n] + i];
        }
    }
    // No code within 16 bits: the 16 bits themselves stand as the symbol.
    jpeg_bits_skip(bits->cursor, 16);
    return code16;
}

void jpeg_bits_start(JpegBits* bits) { std::memset(bits, 0, sizeof *bits); }

static int jpeg_next_raw()
{
    if (g_jpeg.read_pos == g_jpeg.read_end && !jpeg_refill())
        return -1;
    return g_jpeg.read_buffer[g_jpeg.read_pos++];
}

// F.2.2.5 with B.1.1.5: the next data byte. cur_byte follows every byte read, so that
// at the end of the file the last byte (0xFF for a stuffed pair) repeats. `restart` is
// set when a restart marker was dropped on the way.
static int jpeg_fetch_data_byte(int* restart)
{
    int byte = jpeg_next_raw();
    for (;;) {
        if (byte < 0)
            return g_jpeg.cur_byte;
        g_jpeg.cur_byte = static_cast<uint8_t>(byte);
        if (byte != 0xFF)
            return byte;
        do {
            byte = jpeg_next_raw();
            if (byte < 0)
                return g_jpeg.cur_byte;
            g_jpeg.cur_byte = static_cast<uint8_t>(byte);
        } while (byte == 0xFF);
        if (byte >= 0xD0 && byte <= 0xD7)
            *restart = 1;
        if (byte == 0x00) {
            g_jpeg.cur_byte = 0xFF;
            return 0xFF;
        }
        byte = jpeg_next_raw();  // any marker is dropped; the byte after it is data
    }
}

// Forgets queued restart positions whose byte has been started on.
static void jpeg_bits_settle(JpegBits* bits)
{
    const uint64_t consumed = bits->loaded - static_cast<uint64_t>(bits->cursor.count);
    while (bits->reset_head != bits->reset_tail && bits->reset_at[bits->reset_head & 15] < consumed) {
        bits->reset_passed = 1;
        ++bits->reset_head;
    }
}

void jpeg_bits_fill(JpegBits* bits)
{
    JpegBitCursor& cursor = bits->cursor;
    while (cursor.count <= 56) {
        if (jpeg_bits_fill_word(cursor, *bits))
            continue;
        int restart = 0;
        const int byte = jpeg_fetch_data_byte(&restart);
        if (restart) {
            jpeg_bits_settle(bits);
            bits->reset_at[bits->reset_tail & 15] = bits->loaded;
            ++bits->reset_tail;
        }
        cursor.buffer |= static_cast<uint64_t>(byte) << (56 - cursor.count);
        cursor.count += 8;
        bits->loaded += 8;
    }
}

void jpeg_bits_align(JpegBits* bits) { jpeg_bits_skip(bits->cursor, bits->cursor.count & 7); }

int jpeg_bits_take_reset(JpegBits* bits)
{
    jpeg_bits_settle(bits);
    const int passed = bits->reset_passed;
    bits->reset_passed = 0;
    return passed;
}
