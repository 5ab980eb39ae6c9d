// The web build's decoder under Node: decode time and bytes of each picture given, at the
// portable level and at this build's best one (WebAssembly SIMD), alternately in one run.
// Each round decodes every file's bytes in memory into a buffer kept across decodes, to
// R, G, B and to the screen format (what the program loads), once at each level in turn;
// the first round's pixels are compared with the reference decoder's, and a difference
// ends the run with status 1, so that one round is the web build's whole-decode test.
// Prints per file and format the median ms and the lowest and highest round at each
// level, and the portable median divided by the best level's.
// usage: node jpeg_web_bench.js [--rounds N] FILE.jpg...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/mem.h"
#include "image/jpeg.h"
#include "image/jpeg_kernels.h"
#include "image/reference/jpeg_reference.h"

namespace {

struct Picture {
    std::string path;
    std::string name;  // the file's name, for the table
    std::string bytes;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> expected[JPEG_FORMAT_COUNT];  // the reference's pixels in each format
};

bool read_file(const char* path, std::string* bytes)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes->append(chunk, got);
    std::fclose(file);
    return true;
}

// The reference decoder's pixels in `format`, with the picture's size.
bool reference_pixels(Picture* picture, JpegFormat format)
{
    FILE* stream = fmemopen(picture->bytes.data(), picture->bytes.size(), "rb");
    uint8_t* block = jpeg_reference_decode_stream(stream);
    std::fclose(stream);
    if (!block)
        return false;
    picture->width = g_jpeg_reference.width;
    picture->height = g_jpeg_reference.height;
    picture->expected[format].resize(static_cast<size_t>(picture->width) * picture->height * jpeg_format_bytes[format]);
    jpeg_reference_convert(block, g_jpeg_reference, format, picture->expected[format].data());
    mem_free(block);
    return true;
}

// One decode of the file's bytes into `out`: its ms, or -1 when the decoder refused it.
double decode_ms(const Picture& picture, JpegFormat format, std::vector<uint8_t>* out)
{
    const auto start = std::chrono::steady_clock::now();
    FILE* stream = fmemopen(const_cast<char*>(picture.bytes.data()), picture.bytes.size(), "rb");
    bool ok = jpeg_begin(stream) && jpeg_read_frame();
    if (ok) {
        const ptrdiff_t pitch = static_cast<ptrdiff_t>(g_jpeg.width) * jpeg_format_bytes[format];
        ok = jpeg_decode_scan({.format = format, .pixels = out->data(), .pitch = pitch, .band = nullptr, .context = nullptr}) == 1;
    }
    jpeg_end();
    std::fclose(stream);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return ok ? took.count() : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

constexpr JpegFormat bench_formats[] = {JPEG_FORMAT_RGB, JPEG_FORMAT_SCREEN};
constexpr const char* format_names[JPEG_FORMAT_COUNT] = {"rgb", "grey", "screen"};

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 15;
    std::vector<Picture> pictures;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        Picture picture;
        picture.path = argv[i];
        picture.name = picture.path.substr(picture.path.find_last_of('/') + 1);
        if (!read_file(argv[i], &picture.bytes)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 2;
        }
        pictures.push_back(std::move(picture));
    }
    if (pictures.empty()) {
        std::fprintf(stderr, "usage: jpeg_web_bench [--rounds N] FILE.jpg...\n");
        return 2;
    }
    // Held for the whole run, as the program's screen and pictures hold theirs: no decode
    // creates or removes a marker file, and the decoder keeps its work blocks.
    void* keep_dynamic = mem_alloc(MEM_DYNAMIC, 1, "bench");
    void* keep_storage = mem_alloc(MEM_STORAGE, 1, "bench");
    jpeg_hold();
    for (Picture& picture : pictures)
        for (const JpegFormat format : bench_formats)
            if (!reference_pixels(&picture, format)) {
                std::fprintf(stderr, "%s: the reference decoder refuses it\n", picture.path.c_str());
                return 2;
            }

    const VectorLevel levels[] = {VECTOR_PORTABLE, jpeg_best_level()};
    std::printf("levels: portable (0) and best (%d)\n", jpeg_best_level());
    // times[picture][format][level] holds one ms a round.
    std::vector<std::vector<std::vector<double>>> times[JPEG_FORMAT_COUNT];
    for (auto& per_format : times)
        per_format.assign(pictures.size(), std::vector<std::vector<double>>(2));
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        for (size_t p = 0; p < pictures.size(); ++p) {
            const Picture& picture = pictures[p];
            for (const JpegFormat format : bench_formats) {
                std::vector<uint8_t> out(picture.expected[format].size());
                for (int l = 0; l < 2; ++l) {
                    jpeg_select_kernels(levels[l]);
                    if (round == 0)
                        std::fill(out.begin(), out.end(), uint8_t{0xA5});
                    const double ms = decode_ms(picture, format, &out);
                    if (round == 0 && (ms < 0 || out != picture.expected[format])) {
                        std::printf("FAIL %s %s level %d: not the reference's pixels\n", picture.path.c_str(), format_names[format], levels[l]);
                        ++failures;
                    }
                    times[format][p][l].push_back(ms);
                }
            }
        }
    }
    jpeg_unhold();
    mem_free(keep_storage);
    mem_free(keep_dynamic);

    std::printf("%-16s %-7s %9s %18s %9s %18s %7s\n", "picture", "format", "portable", "(low-high)", "simd", "(low-high)", "ratio");
    for (size_t p = 0; p < pictures.size(); ++p) {
        const Picture& picture = pictures[p];
        for (const JpegFormat format : bench_formats) {
            const auto& portable = times[format][p][0];
            const auto& simd = times[format][p][1];
            std::printf("%-16s %-7s %9.2f (%7.2f-%7.2f) %9.2f (%7.2f-%7.2f) %6.2fx\n", picture.name.c_str(), format_names[format], median(portable),
                        *std::min_element(portable.begin(), portable.end()), *std::max_element(portable.begin(), portable.end()), median(simd),
                        *std::min_element(simd.begin(), simd.end()), *std::max_element(simd.begin(), simd.end()), median(portable) / median(simd));
        }
    }
    std::printf("%d rounds; %d pixel check%s failed\n", rounds, failures, failures == 1 ? "" : "s");
    return failures ? 1 : 0;
}
