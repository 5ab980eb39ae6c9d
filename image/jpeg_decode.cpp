// The whole decode of one picture: clear the decoder, read the headers, check that the
// scan data can hold the frame, allocate the decode block and decode the scan into it.
#include <cstring>

#include "core/file.h"
#include "core/mem.h"
#include "image/jpeg.h"

int64_t jpeg_scan_blocks(const JpegDecoder& frame)
{
    const JpegComponent* components = frame.components;
    const bool lone = frame.component_count == 1;
    const int64_t mcu_width = 8 * (lone ? 1 : components[0].h);
    const int64_t mcu_height = 8 * (lone ? 1 : components[0].v);
    int64_t blocks_per_mcu = 0;
    for (int c = 0; c < frame.component_count; ++c)
        blocks_per_mcu += lone ? 1 : int64_t{components[c].h} * components[c].v;
    const int64_t across = (frame.width + mcu_width - 1) / mcu_width;
    const int64_t down = (frame.height + mcu_height - 1) / mcu_height;
    return across * down * blocks_per_mcu;
}

bool jpeg_components_are_rgb(const JpegDecoder& frame)
{
    if (frame.component_count != 3)
        return false;
    if (frame.adobe)
        return frame.adobe_transform == 0;
    const JpegComponent* c = frame.components;
    return c[0].id == 'R' && c[1].id == 'G' && c[2].id == 'B';
}

void jpeg_read_adobe(JpegDecoder& frame, int length, int (*read_byte)())
{
    static constexpr char ADOBE[] = "Adobe";
    uint8_t bytes[JPEG_ADOBE_LENGTH];
    int read = 0;
    for (; read < length - 2 && read < JPEG_ADOBE_LENGTH; ++read)
        bytes[read] = static_cast<uint8_t>(read_byte());
    for (int i = read; i < length - 2; ++i)
        read_byte();
    if (read < JPEG_ADOBE_LENGTH || std::memcmp(bytes, ADOBE, 5) != 0)
        return;
    frame.adobe = 1;
    frame.adobe_transform = bytes[JPEG_ADOBE_LENGTH - 1];
}

bool jpeg_data_holds(int64_t blocks, int64_t data_bytes)
{
    return data_bytes < 0 || blocks <= JPEG_UNBOUNDED_BLOCKS || blocks <= data_bytes * JPEG_BLOCKS_PER_DATA_BYTE;
}

// Bytes from the reader's position (the first byte after the scan header) to the end of
// the stream: those still in the read buffer and those the stream holds beyond it; -1
// when the stream cannot seek.
static int64_t jpeg_data_bytes()
{
    const long here = std::ftell(g_jpeg.stream);
    if (here < 0 || std::fseek(g_jpeg.stream, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(g_jpeg.stream);
    if (end < 0 || std::fseek(g_jpeg.stream, here, SEEK_SET) != 0)
        return -1;
    return int64_t{end} - here + (g_jpeg.read_end - g_jpeg.read_pos);
}

int jpeg_read_frame()
{
    if (!jpeg_read_headers())
        return 0;
    if (!jpeg_data_holds(jpeg_scan_blocks(g_jpeg), jpeg_data_bytes())) {
        g_jpeg.error = JPEG_ERROR_SCAN_DATA;
        return 0;
    }
    return 1;
}

JpegFormat jpeg_native_format(const JpegDecoder& frame) { return frame.component_count == 1 ? JPEG_FORMAT_GREY : JPEG_FORMAT_RGB; }

uint8_t* jpeg_decode_block(JpegFormat format)
{
    const uint32_t pitch = static_cast<uint32_t>(g_jpeg.width) * static_cast<uint32_t>(jpeg_format_bytes[format]);
    const auto row_pitch = static_cast<ptrdiff_t>(pitch);
    // Frames are at most 16384 x 16384, so four bytes a pixel fit 32 bits.
    auto* pixels = static_cast<uint8_t*>(mem_alloc(MEM_STORAGE, pitch * static_cast<uint32_t>(g_jpeg.height), "jpeg data"));
    if (!pixels) {
        g_jpeg.error = JPEG_ERROR_MEMORY;
        return nullptr;
    }
    if (jpeg_decode_scan({.format = format, .pixels = pixels, .pitch = row_pitch, .band = nullptr, .context = nullptr}))
        return pixels;
    mem_free(pixels);
    return nullptr;
}

// The frame jpeg_read_frame gave in its own format, kept as g_jpeg.pixels.
static uint8_t* jpeg_decode_frame()
{
    g_jpeg.pixels = jpeg_decode_block(jpeg_native_format(g_jpeg));
    return g_jpeg.pixels;
}

uint8_t* jpeg_decode_stream(FILE* stream)
{
    if (!jpeg_begin(stream))
        return nullptr;
    uint8_t* pixels = jpeg_read_frame() ? jpeg_decode_frame() : nullptr;
    jpeg_end();
    return pixels;
}

FILE* jpeg_open(const char* path, JpegError* error)
{
    FileStatus status = FILE_CANNOT_OPEN;
    FILE* stream = file_open(path, FILE_READ, &status);
    *error = status == FILE_OPENED      ? JPEG_OK
             : status == FILE_DIRECTORY ? JPEG_ERROR_DIRECTORY
             : status == FILE_NOT_REGULAR ? JPEG_ERROR_NOT_FILE
                                          : JPEG_ERROR_OPEN;
    return stream;
}

FILE* jpeg_begin_file(const char* path)
{
    JpegError error = JPEG_OK;
    FILE* stream = jpeg_open(path, &error);
    if (!stream) {
        mem_fill(&g_jpeg, sizeof g_jpeg, 0);
        g_jpeg.error = error;
        return nullptr;
    }
    if (!jpeg_begin(stream)) {
        std::fclose(stream);
        g_jpeg.stream = nullptr;
        return nullptr;
    }
    return stream;
}

void jpeg_end_file(FILE* stream)
{
    jpeg_end();
    std::fclose(stream);
    g_jpeg.stream = nullptr;
}

uint8_t* jpeg_decode_file(const char* path)
{
    FILE* stream = jpeg_begin_file(path);
    if (!stream)
        return nullptr;
    uint8_t* pixels = jpeg_read_frame() ? jpeg_decode_frame() : nullptr;
    jpeg_end_file(stream);
    return pixels;
}
