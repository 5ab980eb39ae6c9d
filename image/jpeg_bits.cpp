#include "image/jpeg_bits.h"

#include <algorithm>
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
    // the count. Each code of n <= JPEG_LOOKAHEAD_BITS bits owns the range of lookahead
    // values that start with it; the lengths are filled longest first, so that where a
    // damaged table's ranges overlap the shortest code wins, as in the linear search.
    std::memset(lookup->lookahead, 0, sizeof lookup->lookahead);
    std::memset(lookup->coefficient, 0, sizeof lookup->coefficient);
    for (int n = JPEG_LOOKAHEAD_BITS; n >= 1; --n) {
        const int tail = JPEG_LOOKAHEAD_BITS - n;
        for (int i = 0; i < lookup->entry_count[n]; ++i) {
            const uint32_t code = static_cast<uint32_t>(lookup->first_code[n] + i) & 0xFFFF;
            if (code >= (1u << n))
                continue;
            const int symbol = table.values[lookup->first_entry[n] + i];
            std::fill_n(lookup->lookahead + (code << tail), 1 << tail, static_cast<uint16_t>(symbol | n << 8));
            // The coefficient entries of the range: one run of equal entries for each
            // value of the extra bits, or zeros when they reach past the lookahead.
            int32_t* coefficient = lookup->coefficient + (code << tail);
            const int size = symbol & 15;
            if (size > tail) {
                std::fill_n(coefficient, 1 << tail, 0);
                continue;
            }
            const int32_t step = symbol == 0 ? JPEG_END_OF_BLOCK_STEP : (symbol >> 4) + 1;
            const int rest = tail - size;
            for (int32_t raw = 0; raw < (1 << size); ++raw) {
                const int32_t value = size == 0 ? 0 : raw < (1 << (size - 1)) ? raw - ((1 << size) - 1) : raw;
                std::fill_n(coefficient + (raw << rest), 1 << rest, static_cast<int32_t>(static_cast<uint32_t>(value) << 16) | step << 8 | (n + size));
            }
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

void jpeg_bits_start(JpegBits* bits)
{
    std::memset(bits, 0, sizeof *bits);
    bits->cursor.next = g_jpeg.read_buffer + g_jpeg.read_pos;
    bits->cursor.end = g_jpeg.read_buffer + g_jpeg.read_end;
}

void jpeg_bits_sync(const JpegBitCursor& cursor)
{
    const uint8_t* here = g_jpeg.read_buffer + g_jpeg.read_pos;
    if (cursor.next == here)
        return;
    // Only whole words without 0xFF moved it: the last byte taken is the last byte read.
    g_jpeg.cur_byte = cursor.next[-1];
    g_jpeg.read_pos = static_cast<uint32_t>(cursor.next - g_jpeg.read_buffer);
}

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
    const uint64_t consumed = bits->cursor.loaded - static_cast<uint64_t>(bits->cursor.count);
    while (bits->reset_head != bits->reset_tail && bits->reset_at[bits->reset_head & 15] < consumed) {
        bits->reset_passed = 1;
        ++bits->reset_head;
    }
}

void jpeg_bits_fill(JpegBits* bits)
{
    JpegBitCursor& cursor = bits->cursor;
    while (cursor.count < 56) {
        if (jpeg_bits_fill_word(cursor))
            continue;
        jpeg_bits_sync(cursor);
        int restart = 0;
        const int byte = jpeg_fetch_data_byte(&restart);
        cursor.next = g_jpeg.read_buffer + g_jpeg.read_pos;
        cursor.end = g_jpeg.read_buffer + g_jpeg.read_end;
        if (restart) {
            jpeg_bits_settle(bits);
            bits->reset_at[bits->reset_tail & 15] = cursor.loaded;
            ++bits->reset_tail;
        }
        cursor.buffer |= static_cast<uint64_t>(byte) << (56 - cursor.count);
        cursor.count += 8;
        cursor.loaded += 8;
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
