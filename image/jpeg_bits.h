// The scan's bit reader and Huffman lookup, inside the decoder: a 64-bit bit buffer fed
// from g_jpeg's read buffer, and per-table lookahead tables that give the same symbol as
// the canonical search of T.81 F.2.2.3 for every bit sequence (also for damaged tables).
#pragma once
#include <cstdint>

#include "image/jpeg.h"

// The bit buffer. Invariant: `buffer` holds `count` unread data bits, most significant
// first; below them lie zeros or the leading bits of the data that follows, which the
// next refill ORs in again at the same places. After a fill, 56 <= count <= 63, enough
// for a Huffman code (16 bits) and its extra bits (15) with room to spare. The cursor also holds the read
// position in g_jpeg's read buffer (`next`, `end`) and the bits appended so far, so that
// the common refill reads and writes nothing but the cursor: the block decoder works on a
// local copy, which stays in registers (the block's stores cannot alias a local), and
// stores it back around every call that takes the whole JpegBits. g_jpeg.read_pos and
// cur_byte follow only when the byte-by-byte fetch runs (jpeg_bits_sync).
//
// Data bytes are what the byte fetch of the entropy-coded data gives: 0xFF 0x00 is one
// 0xFF, markers (and the 0xFF fill bytes before them) are dropped, and past the end of
// the file the last byte repeats. A restart marker clears the DC predictions when the
// first bit of the data byte after it is taken; its position in the bit stream waits in
// `reset_at` until jpeg_bits_take_reset sees that bit consumed.
struct JpegBitCursor {
    uint64_t buffer;
    int32_t count;
    uint64_t loaded;      // data bits appended since the scan began
    const uint8_t* next;  // g_jpeg.read_buffer + read_pos as the cursor has read it
    const uint8_t* end;   // g_jpeg.read_buffer + read_end
};

struct JpegBits {
    JpegBitCursor cursor;
    uint64_t reset_at[16];     // ring: bit positions of data bytes that follow a restart
    uint32_t reset_head;
    uint32_t reset_tail;
    int32_t reset_passed;      // a queued position was consumed before the last check
};

constexpr int JPEG_LOOKAHEAD_BITS = 11;
// The index step of an end of block in the coefficient table: from index 1 it lands on 81,
// past every index a coefficient can reach (at most 63 + 16 in damaged data) and below
// those of a later end of block, so that 81 alone means a block without AC symbols.
constexpr int JPEG_END_OF_BLOCK_STEP = 80;

// A table in decoding form. lookahead[v] for the next JPEG_LOOKAHEAD_BITS bits v: symbol |
// length << 8 of the first code that short that matches, 0 when none does. Most codes of
// photos are 10 bits or shorter, and a coefficient's code and extra bits together mostly
// are too (97 % of those of a 12 megapixel photo at quality 90), so one lookup usually
// decodes a whole coefficient; 11 bits decode faster than 10 or 12. For longer codes,
// per length n: codes of that length are first_code[n] + i (kept to 16 bits) for entry
// first_entry[n] + i, i < entry_count[n].
//
// coefficient[v]: for a code of length L and symbol size S (its low four bits) with
// L + S <= JPEG_LOOKAHEAD_BITS, the whole coefficient lies in v: value << 16 | step << 8 |
// (L + S), value being EXTEND of the S extra bits, step the symbol's high four bits (the
// zero run) plus one, or JPEG_END_OF_BLOCK_STEP for symbol 0, so that an AC end of block
// steps past position 63 like a run. A DC
// table's entries are read for value and length only. 0 where the code or its extra
// bits reach past v; the symbol is then decoded on its own.
struct JpegHuffmanLookup {
    uint16_t lookahead[1 << JPEG_LOOKAHEAD_BITS];
    int32_t coefficient[1 << JPEG_LOOKAHEAD_BITS];
    int32_t first_code[17];
    int32_t first_entry[17];
    int32_t entry_count[17];
    uint8_t values[256];
};

void jpeg_lookup_build(const HuffmanTable& table, JpegHuffmanLookup* lookup);

// Clears the bits and takes the read position of g_jpeg.
void jpeg_bits_start(JpegBits* bits);
// Gives the cursor's read position back to g_jpeg (read_pos, and cur_byte when it moved).
void jpeg_bits_sync(const JpegBitCursor& cursor);
// Appends data bytes until at least 56 bits are buffered.
void jpeg_bits_fill(JpegBits* bits);
// Drops the unread bits of the current byte: the next bit starts a new data byte.
void jpeg_bits_align(JpegBits* bits);
// 1 when a restart marker's following byte has been reached since the last call.
int jpeg_bits_take_reset(JpegBits* bits);
// The symbol for codes longer than the lookahead, or the 16 bits when none matches.
int jpeg_decode_long_symbol(JpegBits* bits, const JpegHuffmanLookup& lookup);

static inline bool jpeg_has_ff_byte(uint64_t word)
{
    const uint64_t inverted = ~word;
    return ((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) != 0;
}

// The common refill: when the next eight bytes of the read buffer hold no 0xFF, as many
// whole bytes as keep count below 64 join the cursor. The leading bits of the byte after
// them come along unmasked: they are that byte's own, so no mask need wait on the count.
// Returns false when the byte-by-byte fetch of jpeg_bits_fill is needed.
inline bool jpeg_bits_fill_word(JpegBitCursor& cursor)
{
    if (cursor.end - cursor.next < 8)
        return false;
    const uint8_t* next = cursor.next;
    uint64_t word;
    __builtin_memcpy(&word, next, 8);
    word = __builtin_bswap64(word);
    if (jpeg_has_ff_byte(word))
        return false;
    const int taken = (63 - cursor.count) >> 3;
    cursor.buffer |= word >> cursor.count;
    cursor.count |= 56;  // count + 8 * taken
    cursor.loaded += 8u * static_cast<uint32_t>(taken);
    cursor.next = next + taken;
    return true;
}

// At least `least` bits in the cursor (at most 56).
inline void jpeg_bits_ensure(JpegBitCursor& cursor, JpegBits& bits, int least)
{
    if (cursor.count < least && !jpeg_bits_fill_word(cursor)) {
        bits.cursor = cursor;
        jpeg_bits_fill(&bits);
        cursor = bits.cursor;
    }
}

// At least 32 bits in the cursor: a code and its extra bits.
inline void jpeg_bits_ensure(JpegBitCursor& cursor, JpegBits& bits) { jpeg_bits_ensure(cursor, bits, 32); }

inline void jpeg_bits_skip(JpegBitCursor& cursor, int n)
{
    cursor.buffer <<= n;
    cursor.count -= n;
}

// The next symbol; needs 16 bits in the cursor.
inline int jpeg_decode_symbol(JpegBitCursor& cursor, JpegBits& bits, const JpegHuffmanLookup& lookup)
{
    const uint32_t entry = lookup.lookahead[cursor.buffer >> (64 - JPEG_LOOKAHEAD_BITS)];
    if (entry != 0) {
        jpeg_bits_skip(cursor, static_cast<int>(entry >> 8));
        return static_cast<int>(entry & 0xFF);
    }
    bits.cursor = cursor;
    const int symbol = jpeg_decode_long_symbol(&bits, lookup);
    cursor = bits.cursor;
    return symbol;
}

// EXTEND(RECEIVE(size), size) of T.81 F.2.2.1 for size 0..15; needs `size` bits.
inline int32_t jpeg_receive_extend(JpegBitCursor& cursor, int size)
{
    if (size == 0)
        return 0;
    const int32_t value = static_cast<int32_t>(cursor.buffer >> (64 - size));
    jpeg_bits_skip(cursor, size);
    return value < (1 << (size - 1)) ? value - ((1 << size) - 1) : value;
}

inline int jpeg_bits_reset_waiting(const JpegBits* bits)
{
    return bits->reset_head != bits->reset_tail || bits->reset_passed;
}

// Refills g_jpeg's read buffer from the stream; 0 (and at_end set) when nothing is left.
int jpeg_refill();
