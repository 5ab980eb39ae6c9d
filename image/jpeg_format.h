// The pixel formats the decoder places its rows in, with their sizes, and the means to
// write code for each of them that refuses a format it does not know. The decoder
// (jpeg.h, jpeg_color.h) and the picture loader (image.h) share them.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// What a placed pixel holds. The scan writes it as it places each row, with no pass
// over the picture afterwards.
enum JpegFormat : int32_t {
    JPEG_FORMAT_RGB = 0,     // R, G, B; a grey file gives R = G = B
    JPEG_FORMAT_GREY = 1,    // one byte; a colour file gives (R + G + B) / 3, rounded down
    JPEG_FORMAT_SCREEN = 2,  // B, G, R, 0xFF: the screen pixel as a little-endian word
    JPEG_FORMAT_COUNT
};

// Code written for each format names every format it knows in an `if constexpr` chain
// whose last branch asserts jpeg_format_unknown<F>, which is false for every format: a
// format the chain does not name stops the build.
template <JpegFormat F>
inline constexpr bool jpeg_format_unknown = false;

// A table of one entry for every format, in JpegFormat order: make(format) for each,
// the format given as a std::integral_constant. Every format gets its entry made, so a
// chain as above refuses one it does not know.
template <typename Entry, typename Make>
constexpr std::array<Entry, JPEG_FORMAT_COUNT> jpeg_each_format(Make make)
{
    return [&]<size_t... F>(std::index_sequence<F...>) {
        return std::array<Entry, JPEG_FORMAT_COUNT>{make(std::integral_constant<JpegFormat, JpegFormat(F)>{})...};
    }(std::make_index_sequence<JPEG_FORMAT_COUNT>{});
}

// The bytes of one pixel of each format.
template <JpegFormat F>
constexpr int32_t jpeg_pixel_bytes()
{
    if constexpr (F == JPEG_FORMAT_RGB)
        return 3;
    else if constexpr (F == JPEG_FORMAT_GREY)
        return 1;
    else if constexpr (F == JPEG_FORMAT_SCREEN)
        return 4;
    else
        static_assert(jpeg_format_unknown<F>, "a pixel format without its size");
}
inline constexpr std::array<int32_t, JPEG_FORMAT_COUNT> jpeg_format_bytes =
    jpeg_each_format<int32_t>([](auto format) { return jpeg_pixel_bytes<decltype(format)::value>(); });
