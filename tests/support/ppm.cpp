#include "support/ppm.h"

#include <sstream>

uint32_t Picture::at(int x, int y) const
{
    const size_t offset = (size_t(y) * size_t(width) + size_t(x)) * size_t(channels);
    if (channels == 1)
        return uint32_t(pixels[offset]) * 0x010101u;
    return uint32_t(pixels[offset]) << 16 | uint32_t(pixels[offset + 1]) << 8 | pixels[offset + 2];
}

std::string ppm_write(const Picture& picture)
{
    std::string bytes = std::string(picture.channels == 1 ? "P5" : "P6") + "\n" + std::to_string(picture.width) +
                        " " + std::to_string(picture.height) + "\n255\n";
    bytes.append(picture.pixels.begin(), picture.pixels.end());
    return bytes;
}

std::optional<Picture> ppm_read(const std::string& bytes)
{
    std::istringstream in(bytes);
    std::string magic;
    in >> magic;
    if (magic != "P6" && magic != "P5")
        return std::nullopt;
    int fields[3];
    for (int& field : fields) {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
        if (!(in >> field))
            return std::nullopt;
    }
    if (in.get() == std::char_traits<char>::eof() || fields[2] != 255 || fields[0] <= 0 || fields[1] <= 0)
        return std::nullopt;
    Picture picture;
    picture.width = fields[0];
    picture.height = fields[1];
    picture.channels = magic == "P6" ? 3 : 1;
    const size_t size = size_t(picture.width) * size_t(picture.height) * size_t(picture.channels);
    const std::streamoff position = in.tellg();
    if (position < 0 || bytes.size() - size_t(position) < size)
        return std::nullopt;
    const size_t offset = size_t(position);
    picture.pixels.assign(bytes.begin() + std::ptrdiff_t(offset), bytes.begin() + std::ptrdiff_t(offset + size));
    return picture;
}

Picture ppm_from_screen(const uint32_t* screen, int width, int height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.reserve(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        picture.pixels.push_back(uint8_t(screen[i] >> 16));
        picture.pixels.push_back(uint8_t(screen[i] >> 8));
        picture.pixels.push_back(uint8_t(screen[i]));
    }
    return picture;
}
