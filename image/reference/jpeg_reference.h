// The straightforward decoder that the engine's fast decoder is proved against: every
// step written as plainly as the format describes it, one fgetc per byte, one bit at a
// time, a linear Huffman search, a scalar transform and a per-pixel walk. Built as its own
// library for the tests, the fuzz target and the tools; never used by the presentation.
#pragma once
#include <cstdint>
#include <cstdio>

#include "image/jpeg.h"

extern JpegDecoder g_jpeg_reference;

// The same steps as the engine's, on g_jpeg_reference (stream set, the rest cleared).
int jpeg_reference_read_byte();
int jpeg_reference_read_word();
int jpeg_reference_read_headers();
int jpeg_reference_read_bit();
int jpeg_reference_decode_symbol(const HuffmanTable& table);
void jpeg_reference_idct(int32_t* block);
// Coefficients in zig-zag order to dequantised values in natural order, with the AAN
// scale: (Q[z] * coefficient[z] * aan_scale[row] * aan_scale[column]) >> 9.
void jpeg_reference_dequantise(const int32_t* quant, const int32_t* coef_block, int32_t* sample_block);
void jpeg_reference_decode_scan();
void jpeg_reference_ycc_to_rgb();
// EXTEND(RECEIVE(size), size) of T.81 F.2.2.1.
int32_t jpeg_reference_receive_extend(int size);

// Clears g_jpeg_reference and decodes the stream: the decode block (MEM_STORAGE,
// width * height * 3 bytes, colour converted) or null with g_jpeg_reference.error set,
// also for a frame its scan data cannot hold (JPEG_BLOCKS_PER_DATA_BYTE).
uint8_t* jpeg_reference_decode_stream(FILE* stream);
// A decode block of jpeg_reference_decode_stream for `frame` (R, G, B, or grey for one
// component) in `format`, pixel by pixel: a grey file spread to R = G = B, a colour one
// to (R + G + B) / 3 for JPEG_FORMAT_GREY; B, G, R, 0xFF for JPEG_FORMAT_SCREEN. `out`
// holds width * height * jpeg_format_bytes[format] bytes.
void jpeg_reference_convert(const uint8_t* block, const JpegDecoder& frame, JpegFormat format, uint8_t* out);
