// `ombrel decode [--reference] IN.jpg OUT`: the decoder's output after colour conversion
// as binary PPM (P6) for three components or PGM (P5) for one. The engine's rows are
// written as each band of them is decoded, so only one band is held; --reference decodes
// the whole picture with the plain reference decoder instead, to cross-check a picture.
// OUT is written beside itself and renamed into place when whole (tools/output.h); an
// OUT that is IN is refused. Exit 1 with one line naming the file and the reason when the
// file is refused or OUT cannot be written, 2 with a line naming the argument for bad
// arguments.
#include <cstdio>
#include <cstring>

#include "core/mem.h"
#include "image/jpeg.h"
#include "image/reference/jpeg_reference.h"
#include "tools/commands.h"
#include "tools/output.h"

// OUT, opened and given its header; false after a line saying why. OUT is unbuffered:
// the rows come in bands of tens of kilobytes, each of which then reaches the file in
// one write (through the stream's buffer, the header's bytes would split every band in
// two writes and a copy).
static bool decode_open(ToolOutput& out, const char* in_path, const char* out_path, const JpegDecoder& frame)
{
    if (!tool_output_open(out, "decode", out_path, {in_path}))
        return false;
    std::setvbuf(out.file, nullptr, _IONBF, 0);
    std::fprintf(out.file, "%s\n%d %d\n255\n", frame.component_count == 1 ? "P5" : "P6", frame.width, frame.height);
    return true;
}

// OUT put in place: 0 when every byte reached it, else 1 after a line saying so.
static int decode_close(ToolOutput& out, bool written)
{
    return tool_output_close(out, "decode", written) ? 0 : 1;
}

static size_t decode_row_bytes(const JpegDecoder& frame)
{
    return static_cast<size_t>(frame.width) * static_cast<size_t>(frame.component_count);
}

// The reference decoder's whole picture, written in one piece.
static int decode_reference(const char* in_path, const char* out_path)
{
    JpegError error = JPEG_OK;
    uint8_t* pixels = nullptr;
    if (FILE* in = jpeg_open(in_path, &error)) {
        pixels = jpeg_reference_decode_stream(in);
        std::fclose(in);
        error = g_jpeg_reference.error;
    }
    if (!pixels) {
        std::fprintf(stderr, "ombrel decode: %s: %s\n", in_path, jpeg_error_text(error));
        return 1;
    }
    const JpegDecoder& frame = g_jpeg_reference;
    int status = 1;
    ToolOutput out;
    if (decode_open(out, in_path, out_path, frame)) {
        const size_t size = decode_row_bytes(frame) * static_cast<size_t>(frame.height);
        status = decode_close(out, std::fwrite(pixels, 1, size, out.file) == size);
    }
    mem_free(pixels);
    return status;
}

struct DecodeStream {
    FILE* out;
    const uint8_t* band;
    size_t row_bytes;
    bool write_failed;
};

// A band's rows, which lie one after another in the band buffer, to OUT.
static int decode_band(void* context, int32_t, int32_t rows)
{
    auto* stream = static_cast<DecodeStream*>(context);
    const size_t size = stream->row_bytes * static_cast<size_t>(rows);
    stream->write_failed = std::fwrite(stream->band, 1, size, stream->out) != size;
    return !stream->write_failed;
}

// The engine's scan with its rows streamed to OUT, which is opened only once the headers
// are read and the band buffer is allocated, so that a refused file leaves no OUT.
static int decode_streamed(const char* in_path, const char* out_path)
{
    const size_t row_bytes = decode_row_bytes(g_jpeg);
    // At most 16384 pixels of three bytes by 8 x 15 rows: far below 2^32.
    auto* band = static_cast<uint8_t*>(mem_alloc(MEM_DYNAMIC, static_cast<uint32_t>(row_bytes * jpeg_band_height(g_jpeg)), "decode band"));
    if (!band) {
        g_jpeg.error = JPEG_ERROR_MEMORY;
        return -1;
    }
    int status = 1;
    ToolOutput out;
    if (decode_open(out, in_path, out_path, g_jpeg)) {
        DecodeStream stream{out.file, band, row_bytes, false};
        const JpegTarget target{.format = jpeg_native_format(g_jpeg),
                                .pixels = band,
                                .pitch = static_cast<ptrdiff_t>(row_bytes),
                                .band = decode_band,
                                .context = &stream};
        const bool placed = jpeg_decode_scan(target) == 1;
        if (!placed && !stream.write_failed) {
            // The scan's own memory ran out: the reason is the input's.
            tool_output_close(out, "decode", false, true);
            status = -1;
        } else {
            status = decode_close(out, placed);
        }
    }
    mem_free(band);
    return status;
}

// The engine's decode of IN to OUT; a refusal of IN (also a decode that runs out of
// memory) is reported with IN's name and reason.
static int decode_engine(const char* in_path, const char* out_path)
{
    int status = -1;
    if (FILE* in = jpeg_begin_file(in_path)) {
        if (jpeg_read_frame())
            status = decode_streamed(in_path, out_path);
        jpeg_end_file(in);
    }
    if (status < 0) {
        std::fprintf(stderr, "ombrel decode: %s: %s\n", in_path, jpeg_error_text(g_jpeg.error));
        return 1;
    }
    return status;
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
    return reference ? decode_reference(argv[0], argv[1]) : decode_engine(argv[0], argv[1]);
}
