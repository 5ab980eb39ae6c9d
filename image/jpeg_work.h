// Inside the decoder: its two work blocks, the read buffer (jpeg_begin) and the scan's
// block of state, tables and planes (jpeg_decode_scan), both MEM_DYNAMIC. While a hold is
// taken (jpeg_hold) jpeg_end keeps them for the next decode, so that a program holding
// pictures decodes without allocating; without one jpeg_end gives them back.
#pragma once
#include <cstddef>
#include <cstdint>

// The read buffer, JPEG_READ_BUFFER_SIZE bytes: the kept one or a new one; null when
// memory runs out.
uint8_t* jpeg_work_read();
// A scan block of at least `size` bytes (its contents undefined): the kept one when it
// is large enough, else a new one in its place; null when memory runs out.
uint8_t* jpeg_work_scan(uint32_t size);
// The end of a decode: both blocks are released unless a hold is taken.
void jpeg_work_end();
