// The Image picture record shared by every drawing module, and the picture services:
// image_new makes an empty picture, image_load decodes a JPEG file into one of three pixel
// formats, image_free releases a picture, image_blit draws an RGB picture scaled into a
// rectangle of the screen.
// The record carries no format tag: whoever asked for the picture knows whether it is
// RGB, grey or screen format. Main thread only (the decoder is a single instance).
#pragma once
#include <cstdint>

#include "core/mem.h"
#include "device/device_types.h"
#include "image/jpeg_format.h"

// The modes image_load takes are the decoder's formats, in which its scan places the
// rows directly; these are their names for the picture's users.
inline constexpr JpegFormat IMAGE_RGB = JPEG_FORMAT_RGB;
inline constexpr JpegFormat IMAGE_GREY = JPEG_FORMAT_GREY;
inline constexpr JpegFormat IMAGE_SCREEN = JPEG_FORMAT_SCREEN;

struct Image {
    int32_t width;
    int32_t height;
    uint8_t* pixels;  // rows from the top, no gap between rows
};

// A picture of width x height pixels of bytes_per_pixel bytes each, its bytes not cleared:
// the record from tracked memory of `record_kind`, the pixel block from MEM_STORAGE. Null
// when a size is not positive, the block would not fit a 32-bit byte count, or memory runs
// out (nothing is then left allocated).
Image* image_new(int32_t width, int32_t height, int32_t bytes_per_pixel, MemKind record_kind = MEM_STORAGE);

// Decodes the JPEG file at `path` into the pixels of `mode`: IMAGE_RGB, IMAGE_GREY or
// IMAGE_SCREEN, as JpegFormat describes them; any other value gives IMAGE_RGB.
// Null when the file cannot be opened or is not a regular file, its headers are refused,
// its scan data is too short for its frame, or memory runs out.
Image* image_load(const char* path, int mode);

// Releases the pixel block (when there is one) and then the record. Null does nothing.
// Every picture image_new or image_load gives holds the decoder's work blocks
// (jpeg_hold) until image_free ends it.
void image_free(Image* image);

// Draws `image` (IMAGE_RGB) scaled nearest-below into the w x h rectangle at x, y of the
// device's screen, complementing every pixel when `invert` is not 0. Nothing is drawn
// for a null picture or a corner outside the screen; a rectangle that reaches past the
// right or bottom edge is clipped there.
void image_blit(int32_t x, int32_t y, int32_t w, int32_t h, const Image* image, Device* device, uint8_t invert);
