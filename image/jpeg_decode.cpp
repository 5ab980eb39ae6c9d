// The whole decode of one picture: clear the decoder, read the headers, allocate the
// decode block and decode the scan into it.
#include "core/mem.h"
#include "image/jpeg.h"

uint8_t* jpeg_decode_stream(FILE* stream)
{
    if (!jpeg_begin(stream))
        return nullptr;
    uint8_t* pixels = nullptr;
    if (jpeg_read_headers()) {
        // Frames are at most 16384 x 16384, so three bytes a pixel fit 32 bits.
        const uint32_t size = static_cast<uint32_t>(g_jpeg.width) * static_cast<uint32_t>(g_jpeg.height) * 3u;
        g_jpeg.pixels = static_cast<uint8_t*>(mem_alloc(MEM_STORAGE, size, "jpeg data"));
        if (!g_jpeg.pixels) {
            g_jpeg.error = JPEG_ERROR_MEMORY;
        } else {
            jpeg_decode_scan();
            if (g_jpeg.error == JPEG_OK) {
                pixels = g_jpeg.pixels;
            } else {
                mem_free(g_jpeg.pixels);
                g_jpeg.pixels = nullptr;
            }
        }
    }
    jpeg_end();
    return pixels;
}

uint8_t* jpeg_decode_file(const char* path)
{
    FILE* stream = std::fopen(path, "rb");
    if (!stream) {
        mem_fill(&g_jpeg, sizeof g_jpeg, 0);
        g_jpeg.error = JPEG_ERROR_OPEN;
        return nullptr;
    }
    uint8_t* pixels = jpeg_decode_stream(stream);
    std::fclose(stream);
    g_jpeg.stream = nullptr;
    return pixels;
}
