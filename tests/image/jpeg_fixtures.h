// Photo-like test pictures, and decoding helpers that run the
// engine's decoder, the reference decoder and libjpeg-turbo's decoder on the same bytes.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "image/jpeg.h"
#include "support/jpeg_encode.h"

// The bytes of a hand-made file or data run, one value 0 ... 255 each.
std::string bytes(std::initializer_list<int> list);

struct FixtureOptions : JpegEncodeOptions {
    unsigned seed = 1;  // picks the picture's content
};

// A photo-like RGB picture: shading, edges, texture and noise.
std::vector<uint8_t> fixture_pixels(int width, int height, unsigned seed);
std::string fixture_jpeg(const FixtureOptions& options);
std::string fixture_jpeg_from(const std::vector<uint8_t>& rgb, const FixtureOptions& options);

struct Decoded {
    bool ok = false;
    JpegError error = JPEG_OK;
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<uint8_t> pixels;  // width * height * components bytes
    // The same output: both refused (whatever the reason), or the same picture.
    bool operator==(const Decoded& other) const
    {
        return ok == other.ok && width == other.width && height == other.height && components == other.components &&
               pixels == other.pixels;
    }
};

Decoded decode_engine(const std::string& bytes);
Decoded decode_reference(const std::string& bytes);
// The engine's decode of the same bytes in `format` into a buffer of the caller's, the
// steps one by one: the whole picture with `gap` spare bytes after each row, or, with
// `bands`, band by band through a buffer of one band whose rows are copied out at each
// band call. components is the format's bytes a pixel. A byte written into a gap, or
// band calls that do not cover the picture in order, fail the running test.
Decoded decode_engine_in(const std::string& bytes, JpegFormat format, bool bands, size_t gap = 0);
// The reference decoder's bytes turned into `format` by jpeg_reference_convert.
Decoded decode_reference_in(const std::string& bytes, JpegFormat format);
// libjpeg-turbo with the plain options closest to ours (accurate integer transform, no
// fancy upsampling), for plausibility checks only: its transform is not ours.
Decoded decode_libjpeg(const std::string& bytes);

// A GoogleTest parameter name made from a case name: every character that is not a
// letter or a digit becomes '_'.
std::string fixture_test_name(std::string name);

double mean_abs_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
