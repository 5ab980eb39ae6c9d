// PNG files; see png_out.h.
#include "png_out.h"

#include <zlib.h>

namespace {

// PNG stores its numbers most significant byte first.
void png_put32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char(value >> shift & 0xFF));
}

// A chunk: its data length, the type, the data, and the CRC-32 of type and data.
void png_chunk(std::string& out, const char* type, const std::string& data)
{
    png_put32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out += type;
    out += data;
    const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
    png_put32(out, uint32_t(crc32(0, bytes, uInt(out.size() - start))));
}

// The colour types of 1, 3 and 4 channels: grey, truecolour, truecolour with alpha.
char png_colour_type(int channels)
{
    return channels == 1 ? 0 : channels == 3 ? 2 : 6;
}

}  // namespace

std::string png_encode(int width, int height, int channels, const uint8_t* pixels)
{
    const size_t row_bytes = size_t(width) * size_t(channels);
    std::string rows;
    rows.reserve(size_t(height) * (1 + row_bytes));
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);  // filter type 0: none
        rows.append(reinterpret_cast<const char*>(pixels) + size_t(y) * row_bytes, row_bytes);
    }
    std::string deflated(compressBound(uLong(rows.size())), '\0');
    uLongf deflated_size = uLongf(deflated.size());
    if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &deflated_size,
                  reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    deflated.resize(deflated_size);

    // IHDR: width, height, 8 bits a sample, the colour type, deflate, adaptive filtering,
    // no interlace.
    std::string header;
    png_put32(header, uint32_t(width));
    png_put32(header, uint32_t(height));
    header += '\x08';
    header += png_colour_type(channels);
    header += std::string("\x00\x00\x00", 3);
    std::string file("\x89PNG\r\n\x1a\n", 8);
    png_chunk(file, "IHDR", header);
    png_chunk(file, "IDAT", deflated);
    png_chunk(file, "IEND", "");
    return file;
}
