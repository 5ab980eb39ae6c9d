// `ombrel decode [--reference] IN.jpg OUT`: the decoder's output after colour conversion
// as binary PPM (P6) for three components or PGM (P5) for one. --reference decodes with
// the plain reference decoder instead, to cross-check a picture. Exit 1 with one line
// naming the file and the reason when the file is refused or OUT cannot be written, 2
// with a line naming the argument for bad arguments.
#include <cstdio>
#include <cstring>

#include "core/mem.h"
#include "image/jpeg.h"
#include "image/reference/jpeg_reference.h"
#include "tools/commands.h"

static int decode_write(const char* path, const uint8_t* pixels, const JpegDecoder& frame)
{
    FILE* out = std::fopen(path, "wb");
    if (!out) {
        std::fprintf(stderr, "ombrel decode: %s: cannot open for writing\n", path);
        return 1;
    }
    const bool grey = frame.component_count == 1;
    std::fprintf(out, "%s\n%d %d\n255\n", grey ? "P5" : "P6", frame.width, frame.height);
    const size_t size = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * (grey ? 1 : 3);
    const bool written = std::fwrite(pixels, 1, size, out) == size;
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "ombrel decode: %s: write failed\n", path);
        return 1;
    }
    return 0;
}

// A usage error: a line saying what is wrong and naming the argument (when there is
// one), then the usage.
static int decode_usage(const char* problem, const char* argument = nullptr)
{
    if (argument)
        std::fprintf(stderr, "ombrel decode: %s '%s'\n", problem, argument);
    else
        std::fprintf(stderr, "ombrel decode: %s\n", problem);
    std::fprintf(stderr, "usage: ombrel decode [--reference] IN.jpg OUT\n");
    return 2;
}

int tool_decode(int argc, char** argv)
{
    const bool reference = argc > 0 && std::strcmp(argv[0], "--reference") == 0;
    if (reference) {
        --argc;
        ++argv;
    }
    for (int i = 0; i < argc; ++i)
        if (std::strncmp(argv[i], "--", 2) == 0)
            return decode_usage("unknown option", argv[i]);
    if (argc > 2)
        return decode_usage("unexpected argument", argv[2]);
    if (argc == 0)
        return decode_usage("missing IN.jpg and OUT");
    if (argc == 1)
        return decode_usage("missing OUT after", argv[0]);
    const char* in_path = argv[0];
    uint8_t* pixels = nullptr;
    const JpegDecoder* frame = &g_jpeg;
    if (reference) {
        frame = &g_jpeg_reference;
        JpegError error = JPEG_OK;
        if (FILE* in = jpeg_open(in_path, &error)) {
            pixels = jpeg_reference_decode_stream(in);
            std::fclose(in);
        } else {
            g_jpeg_reference.error = error;
        }
    } else {
        pixels = jpeg_decode_file(in_path);
    }
    if (!pixels) {
        std::fprintf(stderr, "ombrel decode: %s: %s\n", in_path, jpeg_error_text(frame->error));
        return 1;
    }
    const int status = decode_write(argv[1], pixels, *frame);
    mem_free(pixels);
    return status;
}
