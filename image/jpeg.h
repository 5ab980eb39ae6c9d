// The engine's baseline JPEG decoder (ITU-T T.81 SOF0: Huffman coding, 8-bit samples, one
// or three components in one interleaved scan). One decoder state, g_jpeg, not reentrant:
// jpeg_decode_stream and jpeg_decode_file run the whole decode into a fresh block; the
// steps are public for the loader, the tools and the tests, which place the rows in a
// format and a buffer of their own (JpegTarget). Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "image/jpeg_format.h"

constexpr int JPEG_MAX_COMPONENTS = 3;
constexpr int JPEG_MAX_TABLES = 4;
constexpr int32_t JPEG_DIMENSION_LIMIT = 16384;  // larger frames are refused
constexpr uint32_t JPEG_READ_BUFFER_SIZE = 65536;

// Why a file was refused: each code with the short line jpeg_error_text gives the user,
// and above it, where the line does not say it all, when the decoder gives it. This one
// list makes both the enum and the texts (jpeg_stream.cpp), which cannot drift apart.
#define JPEG_ERRORS(X)                                                    \
    X(JPEG_OK, "ok")                                                      \
    /* the file cannot be opened */                                       \
    X(JPEG_ERROR_OPEN, "cannot open the file")                            \
    /* a buffer could not be allocated */                                 \
    X(JPEG_ERROR_MEMORY, "out of memory")                                 \
    /* the file ends before the scan header */                            \
    X(JPEG_ERROR_TRUNCATED, "file ends before the scan")                  \
    /* a segment does not begin with 0xFF */                              \
    X(JPEG_ERROR_NO_MARKER, "expected a marker")                          \
    /* a frame type other than SOF0 */                                    \
    X(JPEG_ERROR_NOT_BASELINE, "not a baseline JPEG")                     \
    /* end of image before any scan header */                             \
    X(JPEG_ERROR_EARLY_EOI, "end of image before the scan")               \
    /* a length field below 2 */                                          \
    X(JPEG_ERROR_SEGMENT_LENGTH, "bad segment length")                    \
    /* SOF0 length is not 8 + 3 * Nf */                                   \
    X(JPEG_ERROR_FRAME_LENGTH, "bad frame header length")                 \
    /* Nf is not 1 or 3 */                                                \
    X(JPEG_ERROR_COMPONENTS, "only 1 or 3 components are supported")      \
    /* width or height 0, or above JPEG_DIMENSION_LIMIT */                \
    X(JPEG_ERROR_SIZE, "bad picture size")                                \
    /* a factor of 0, or one that does not divide component 0's */        \
    X(JPEG_ERROR_SAMPLING, "bad sampling factors")                        \
    /* a quantisation table id above 3 */                                 \
    X(JPEG_ERROR_QUANT_ID, "bad quantisation table id")                   \
    /* a Huffman table id above 3 */                                      \
    X(JPEG_ERROR_HUFFMAN_ID, "bad Huffman table id")                      \
    X(JPEG_ERROR_HUFFMAN_COUNT, "Huffman table with more than 256 codes") \
    /* a scan header before any frame header */                           \
    X(JPEG_ERROR_NO_FRAME, "scan before frame header")                    \
    /* the path names a directory */                                      \
    X(JPEG_ERROR_DIRECTORY, "is a directory")                             \
    /* the path names a FIFO, a device or another non-regular file */     \
    X(JPEG_ERROR_NOT_FILE, "not a regular file")                          \
    /* the scan's data is too short to hold the frame's blocks */         \
    X(JPEG_ERROR_SCAN_DATA, "scan data too short for the frame size")   \
    /* g_jpeg_stop asked the scan to end */                               \
    X(JPEG_ERROR_STOPPED, "decode stopped as the run ends")

enum JpegError : int32_t {
#define JPEG_ERROR_CODE(code, text) code,
    JPEG_ERRORS(JPEG_ERROR_CODE)
#undef JPEG_ERROR_CODE
    JPEG_ERROR_COUNT
};
static_assert(JPEG_OK == 0);

// Where the scan places its rows. Without `band`, pixels is the picture's first row and
// every row follows `pitch` bytes after the one above it. With `band`, pixels holds one
// band (jpeg_band_height rows, `pitch` apart): each band's rows are placed there from its
// first row, then band(context, top, rows) is called with the picture row the band
// starts at; a 0 from it stops the decode.
struct JpegTarget {
    JpegFormat format;
    uint8_t* pixels;
    ptrdiff_t pitch;
    int (*band)(void* context, int32_t top, int32_t rows);
    void* context;
};

struct JpegComponent {
    int32_t id;           // C of the frame header
    int32_t h;            // horizontal sampling factor, 1..15
    int32_t v;            // vertical sampling factor, 1..15
    int32_t quant_table;  // Tq, 0..3
    int32_t dc_table;     // Td of the scan header, 0..3
    int32_t ac_table;     // Ta of the scan header, 0..3
};

// A Huffman table as the file gives it; entry k is values[k], lengths[k], codes[k], in
// order of increasing code length, as many entries as the counts add up to (at most 256).
struct HuffmanTable {
    uint8_t counts[16];    // BITS: number of codes of each length 1..16
    uint8_t values[256];   // HUFFVAL
    uint8_t lengths[256];
    uint16_t codes[256];   // canonical codes (T.81 Annex C), kept to 16 bits
};

struct JpegDecoder {
    FILE* stream;
    int32_t width;
    int32_t height;
    uint8_t* pixels;  // decode block of jpeg_decode_stream: width * height * component_count bytes
    int32_t component_count;
    int32_t restart_interval;  // Ri of DRI, in MCUs; 0 without one
    // Set when an APP14 "Adobe" segment was read, with the colour transform it names
    // (0 none: the components are R, G, B; 1 YCbCr).
    int32_t adobe;
    int32_t adobe_transform;
    JpegComponent components[JPEG_MAX_COMPONENTS];
    HuffmanTable ac_tables[JPEG_MAX_TABLES];
    HuffmanTable dc_tables[JPEG_MAX_TABLES];
    int32_t quant_tables[JPEG_MAX_TABLES][64];  // zig-zag order, as stored in the file
    int32_t dc_pred[JPEG_MAX_COMPONENTS];
    int32_t bit_pos;   // 0..7: next bit within cur_byte; 0 means the next bit needs a byte
    uint8_t cur_byte;  // the last byte read from stream

    // The read buffer in front of stream: bytes read_pos .. read_end are not consumed yet.
    uint8_t* read_buffer;
    uint32_t read_pos;
    uint32_t read_end;
    int32_t at_end;  // the stream has no more bytes
    JpegError error;
};

extern JpegDecoder g_jpeg;
// Asked after each band of every scan; when it gives true, the scan ends there and the
// picture is refused (JPEG_ERROR_STOPPED), so that a run asked to end is not held up by
// a large picture. Null: never asked.
extern bool (*g_jpeg_stop)();

const char* jpeg_error_text(JpegError error);

// Every block of a scan takes at least two bits of its data: a DC code and either an end
// of block or 63 AC codes, every code at least one bit long. A scan of D bytes from the
// end of its header to the end of the file therefore holds at most 4 D blocks. A large
// frame (more than JPEG_UNBOUNDED_BLOCKS blocks, 64 MiB of samples) that claims more is
// refused before its decode block is allocated, so a short file cannot make the decoder
// spend far more time and memory than its size could hold. Smaller frames decode
// whatever their data, the missing part filled as a cut file is. Every complete picture
// passes.
constexpr int64_t JPEG_BLOCKS_PER_DATA_BYTE = 4;
constexpr int64_t JPEG_UNBOUNDED_BLOCKS = (int64_t{64} << 20) / 64;
// The blocks the MCU walk decodes for the frame in `frame`: every MCU in full, edge
// MCUs included; a lone component has one block an MCU.
int64_t jpeg_scan_blocks(const JpegDecoder& frame);
// True when a frame of `blocks` blocks may be decoded from `data_bytes` bytes of scan
// data: it is not large, or the bytes can hold it; a stream of unknown length
// (data_bytes below 0, a stream that cannot seek) is not bounded.
bool jpeg_data_holds(int64_t blocks, int64_t data_bytes);

// The 12 bytes after the length of an APP14 segment that says how the components are
// coded: "Adobe", version, two flag words, and the transform.
constexpr int32_t JPEG_ADOBE_LENGTH = 12;
// True when the three components of `frame` are R, G, B themselves, to be placed without
// the YCbCr conversion: an APP14 "Adobe" segment says so (transform 0), or without one
// their ids are 'R', 'G', 'B'.
bool jpeg_components_are_rgb(const JpegDecoder& frame);
// Reads an APP14 segment's bytes after its length field (`length`, the length field's
// value) through read_byte and, when it is an Adobe one, sets frame.adobe and the
// transform it names.
void jpeg_read_adobe(JpegDecoder& frame, int length, int (*read_byte)());

// Clears g_jpeg and takes `stream` (positioned at the file's first byte) as its input.
// 0 when the read buffer cannot be allocated. jpeg_end ends the decode and gives the
// decoder's work blocks back unless a hold is taken (below); the caller closes the stream.
int jpeg_begin(FILE* stream);
void jpeg_end();

// While a hold is taken the decoder keeps its work blocks (the read buffer and the scan's
// block, MEM_DYNAMIC) from one decode to the next instead of giving them back at every
// jpeg_end; the last jpeg_unhold releases them. The picture module holds one for every
// picture alive (image_load, image_new, up to image_free), so the running program
// decodes without allocating them, and once it has let go of every picture no block of
// the decoder is left.
void jpeg_hold();
void jpeg_unhold();

// One byte into cur_byte (bit_pos becomes 0); past the end of the file -1, cur_byte kept.
int jpeg_read_byte();
// Two bytes, big-endian; past the end of the file the missing bytes count as 0.
int jpeg_read_word();
// The marker loop up to and including the scan header: 1 when the scan follows, 0 with
// g_jpeg.error set when the file is refused.
int jpeg_read_headers();

// jpeg_read_headers, then the check that the scan data can hold the frame
// (JPEG_BLOCKS_PER_DATA_BYTE): 1 when the frame in g_jpeg (size, components) can be
// given to jpeg_decode_scan, 0 with g_jpeg.error set when the file is refused.
int jpeg_read_frame();
// The frame's own format: grey for one component, RGB for three.
JpegFormat jpeg_native_format(const JpegDecoder& frame);
// Picture rows of one MCU row of the frame: the rows of a band.
int32_t jpeg_band_height(const JpegDecoder& frame);
// Decodes the scan into `target`, converting Y, Cb, Cr (or grey) to the target's format
// row by row as the rows are placed. Precondition: jpeg_read_frame gave 1, and the target
// holds the picture (or, with a band call, one band) in its format. 1 when every row was
// placed; 0 with g_jpeg.error set when its work memory cannot be allocated or g_jpeg_stop
// ended it, or with JPEG_OK when the band call stopped it.
int jpeg_decode_scan(const JpegTarget& target);
// The two-pass inverse DCT, in place, on 64 dequantised values in natural order.
void jpeg_idct(int32_t* block);

// The frame jpeg_read_frame gave, decoded in `format` into a fresh block (MEM_STORAGE,
// "jpeg data", width * height * the format's bytes); null with g_jpeg.error set when
// memory runs out.
uint8_t* jpeg_decode_block(JpegFormat format);
// The whole decode of a stream in the frame's own format: the decode block (MEM_STORAGE,
// "jpeg data", width * height * component_count bytes, R, G, B for three components, grey
// for one), or null with g_jpeg.error set. g_jpeg keeps the frame's size and component
// count. The stream is left open; a frame its scan data cannot hold is refused
// (JPEG_BLOCKS_PER_DATA_BYTE).
uint8_t* jpeg_decode_stream(FILE* stream);
// Opens the picture file at `path` when it is a regular file, or gives null and sets
// *error to the reason (JPEG_ERROR_OPEN, JPEG_ERROR_DIRECTORY, JPEG_ERROR_NOT_FILE).
FILE* jpeg_open(const char* path, JpegError* error);
// jpeg_open and jpeg_begin on the file at `path`: its stream, or null with g_jpeg.error
// set and nothing kept open. jpeg_end_file ends the decoder (jpeg_end) and closes it.
FILE* jpeg_begin_file(const char* path);
void jpeg_end_file(FILE* stream);
// The same as jpeg_decode_stream for the file at `path`, which it opens with
// jpeg_begin_file and closes.
uint8_t* jpeg_decode_file(const char* path);
