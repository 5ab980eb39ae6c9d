// Decode speed of the engine's JPEG decoder beside its peers in the same run.
// - Synthetic 1920 x 1080 pictures (quality 90) as 4:2:0, 4:4:4 and grey, from disk to
//   R, G, B (grey: one byte a pixel) in a fresh block: ours, also at lower vector levels,
//   against libjpeg-turbo's libjpeg API.
// - The presentation's pictures from the build's data folder, each and all together:
//   image_load to the screen format (what the presentation runs, a fresh picture each
//   time) against TurboJPEG decoding the same file to BGRX in a buffer it keeps; and both
//   decoding the files' bytes in memory into buffers they keep.
// Every peer of libjpeg-turbo runs twice: with its defaults (accurate transform, smooth
// upsampling) and with its fast settings (fast integer transform, plain repetition), the
// work ours does; the goals are measured against the fast ones.
// - A 12 megapixel 4:2:0 picture in memory with the output buffer reused: ours to R, G, B
//   and to the screen format against TurboJPEG (RGB, BGRX) and stb_image (R, G, B in a
//   block of its own each time), ours in a fresh block as well, and memcpy of the output
//   size as the floor.
// Each prints megapixels a second; the run ends with a table of medians, the spread of
// the repetitions (lowest to highest) and our speed divided by the peer's. Run pinned to
// one core with --benchmark_repetitions=N --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <stb/stb_image.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/mem.h"
#include "image/image.h"
#include "image/jpeg.h"
#include "image/jpeg_kernels.h"
#include "support/jpeg_encode.h"
#include "support/temp_dir.h"

namespace {

constexpr int BENCH_WIDTH = 1920;
constexpr int BENCH_HEIGHT = 1080;
constexpr int LARGE_WIDTH = 4000;  // 12 megapixels
constexpr int LARGE_HEIGHT = 3000;

// Smooth shading, edges and fine texture with noise: the mix of a camera picture.
std::vector<uint8_t> bench_photo(int width, int height)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const double noise = static_cast<double>((seed >> 24) & 15) - 7.5;
            const double u = x / 1920.0, v = y / 1080.0;
            double base = 110 + 60 * std::sin(6.0 * u + 2.0 * v) * std::cos(4.0 * v - u);
            if ((x / 240 + y / 180) % 3 == 0)
                base += 40;  // hard-edged shapes
            const double texture = 18 * std::sin(x * 0.21 + std::sin(y * 0.05) * 4) * std::sin(y * 0.17);
            const double channel[3] = {base + texture + noise, base * 0.8 + 30 * u + texture * 0.5 + noise,
                                       base * 0.6 + 50 * v - texture * 0.7 + noise};
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<size_t>(y) * width + x) * 3 + c] =
                    static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, channel[c]))));
        }
    }
    return rgb;
}

std::string bench_encode(const std::vector<uint8_t>& rgb, int width, int height, int sampling_h, int sampling_v, bool grey)
{
    JpegEncodeOptions options;
    options.width = width;
    options.height = height;
    options.quality = 90;
    options.sampling_h = sampling_h;
    options.sampling_v = sampling_v;
    options.grey = grey;
    return jpeg_encode(rgb, options);
}

struct Picture {
    std::string name;
    std::string path;
    std::string bytes;  // the file's contents
    int width;
    int height;
};

struct BenchFiles {
    TempWorkDir dir;
    // Held for the whole run so that no decode creates or removes a marker file of the
    // tracked memory (that happens only when a list becomes empty or non-empty).
    void* keep_dynamic = mem_alloc(MEM_DYNAMIC, 1, "bench");
    void* keep_storage = mem_alloc(MEM_STORAGE, 1, "bench");
    std::string large;  // the 12 megapixel 4:2:0 file's bytes
    std::vector<Picture> pictures;
    BenchFiles()
    {
        jpeg_hold();  // the decoder keeps its work blocks, as the program's pictures make it
        const std::vector<uint8_t> photo = bench_photo(BENCH_WIDTH, BENCH_HEIGHT);
        write_file("420.jpg", bench_encode(photo, BENCH_WIDTH, BENCH_HEIGHT, 2, 2, false));
        write_file("444.jpg", bench_encode(photo, BENCH_WIDTH, BENCH_HEIGHT, 1, 1, false));
        write_file("grey.jpg", bench_encode(photo, BENCH_WIDTH, BENCH_HEIGHT, 1, 1, true));
        large = bench_encode(bench_photo(LARGE_WIDTH, LARGE_HEIGHT), LARGE_WIDTH, LARGE_HEIGHT, 2, 2, false);
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(OMBREL_BENCH_DATA_DIR, error))
            if (entry.path().extension() == ".jpg")
                pictures.push_back({entry.path().stem().string(), entry.path().string(), read_file(entry.path().string()), 0, 0});
        std::sort(pictures.begin(), pictures.end(), [](const Picture& a, const Picture& b) { return a.name < b.name; });
        for (Picture& picture : pictures) {
            Image* image = image_load(picture.path.c_str(), IMAGE_SCREEN);
            if (image) {
                picture.width = image->width;
                picture.height = image->height;
            }
            image_free(image);
        }
    }
    ~BenchFiles()
    {
        jpeg_unhold();
        mem_free(keep_dynamic);
        mem_free(keep_storage);
    }
};

BenchFiles* bench_files;

void bench_rate(benchmark::State& state, double pixels)
{
    state.counters["Mpixel"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Ombrel(benchmark::State& state, const char* path)
{
    for (auto _ : state) {
        uint8_t* pixels = jpeg_decode_file(path);
        if (!pixels) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(pixels[0]);
        mem_free(pixels);
    }
    bench_rate(state, double{BENCH_WIDTH} * BENCH_HEIGHT);
}

// The same at a lower vector level, as on a processor without AVX-512 (AVX2), without
// AVX2 (SSE2) or with no vector unit at all (scalar); run only for levels below the best.
void BM_OmbrelAt(benchmark::State& state, const char* path, VectorLevel level)
{
    const VectorLevel saved = jpeg_selected_level();
    jpeg_select_kernels(level);
    BM_Ombrel(state, path);
    jpeg_select_kernels(saved);
}

// libjpeg-turbo's libjpeg API; `fast` takes its fast integer transform and plain
// repetition upsampling, the work our decoder does.
void BM_LibjpegTurbo(benchmark::State& state, const char* path, bool fast)
{
    std::vector<uint8_t> out(static_cast<size_t>(BENCH_WIDTH) * BENCH_HEIGHT * 3);
    for (auto _ : state) {
        FILE* in = std::fopen(path, "rb");
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_decompress(&cinfo);
        jpeg_stdio_src(&cinfo, in);
        jpeg_read_header(&cinfo, TRUE);
        if (fast) {
            cinfo.dct_method = JDCT_IFAST;
            cinfo.do_fancy_upsampling = FALSE;
        }
        jpeg_start_decompress(&cinfo);
        const size_t stride = static_cast<size_t>(cinfo.output_width) * cinfo.output_components;
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = out.data() + cinfo.output_scanline * stride;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        std::fclose(in);
        benchmark::DoNotOptimize(out[0]);
    }
    bench_rate(state, double{BENCH_WIDTH} * BENCH_HEIGHT);
}

double picture_pixels(const std::vector<const Picture*>& pictures)
{
    double pixels = 0;
    for (const Picture* picture : pictures)
        pixels += double{1} * picture->width * picture->height;
    return pixels;
}

// image_load to the screen format and image_free, as the presentation loads a page.
void BM_ImageLoad(benchmark::State& state, std::vector<const Picture*> pictures)
{
    for (auto _ : state) {
        for (const Picture* picture : pictures) {
            Image* image = image_load(picture->path.c_str(), IMAGE_SCREEN);
            if (!image) {
                state.SkipWithError("decode failed");
                return;
            }
            benchmark::DoNotOptimize(image->pixels[0]);
            image_free(image);
        }
    }
    bench_rate(state, picture_pixels(pictures));
}

// TurboJPEG's flags of each run: its defaults (accurate transform, smooth upsampling) and
// its fast settings, the work our decoder does; the goals are measured against the fast.
constexpr int TURBO_FAST = TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE;

// TurboJPEG on the same files: each read into a buffer and decoded to BGRX, both buffers
// kept from one decode to the next.
void BM_TurboBgrx(benchmark::State& state, std::vector<const Picture*> pictures, int flags)
{
    tjhandle handle = tjInitDecompress();
    std::vector<unsigned char> file, out;
    for (auto _ : state) {
        for (const Picture* picture : pictures) {
            FILE* in = std::fopen(picture->path.c_str(), "rb");
            std::fseek(in, 0, SEEK_END);
            file.resize(static_cast<size_t>(std::ftell(in)));
            std::rewind(in);
            const size_t got = std::fread(file.data(), 1, file.size(), in);
            std::fclose(in);
            out.resize(static_cast<size_t>(picture->width) * picture->height * 4);
            if (got != file.size() ||
                tjDecompress2(handle, file.data(), file.size(), out.data(), picture->width, 0, picture->height, TJPF_BGRX, flags) != 0) {
                state.SkipWithError("decode failed");
                break;
            }
            benchmark::DoNotOptimize(out[0]);
        }
    }
    tjDestroy(handle);
    bench_rate(state, picture_pixels(pictures));
}

// Ours on the files' bytes in memory to the screen format, into one buffer kept across
// decodes: the decode alone, as its peer below.
void BM_OmbrelMemory(benchmark::State& state, std::vector<const Picture*> pictures)
{
    std::vector<uint8_t> out;
    for (auto _ : state) {
        for (const Picture* picture : pictures) {
            out.resize(static_cast<size_t>(picture->width) * picture->height * 4);
            FILE* stream = fmemopen(const_cast<char*>(picture->bytes.data()), picture->bytes.size(), "rb");
            bool ok = jpeg_begin(stream) && jpeg_read_frame();
            if (ok)
                ok = jpeg_decode_scan({.format = JPEG_FORMAT_SCREEN, .pixels = out.data(), .pitch = ptrdiff_t{picture->width} * 4,
                                       .band = nullptr, .context = nullptr}) == 1;
            jpeg_end();
            std::fclose(stream);
            if (!ok) {
                state.SkipWithError("decode failed");
                return;
            }
            benchmark::DoNotOptimize(out[0]);
        }
    }
    bench_rate(state, picture_pixels(pictures));
}

// TurboJPEG on the same bytes in memory to BGRX, into one buffer kept across decodes.
void BM_TurboMemory(benchmark::State& state, std::vector<const Picture*> pictures, int flags)
{
    tjhandle handle = tjInitDecompress();
    std::vector<unsigned char> out;
    for (auto _ : state) {
        for (const Picture* picture : pictures) {
            out.resize(static_cast<size_t>(picture->width) * picture->height * 4);
            const auto* bytes = reinterpret_cast<const unsigned char*>(picture->bytes.data());
            if (tjDecompress2(handle, bytes, picture->bytes.size(), out.data(), picture->width, 0, picture->height, TJPF_BGRX, flags) != 0) {
                state.SkipWithError("decode failed");
                break;
            }
            benchmark::DoNotOptimize(out[0]);
        }
    }
    tjDestroy(handle);
    bench_rate(state, picture_pixels(pictures));
}

constexpr double LARGE_PIXELS = double{LARGE_WIDTH} * LARGE_HEIGHT;

// Ours on the 12 megapixel file in memory into `out`, which is kept across decodes.
void BM_OmbrelLarge(benchmark::State& state, JpegFormat format)
{
    std::string& bytes = bench_files->large;
    std::vector<uint8_t> out(static_cast<size_t>(LARGE_PIXELS) * jpeg_format_bytes[format]);
    for (auto _ : state) {
        FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
        bool ok = jpeg_begin(stream) && jpeg_read_frame();
        if (ok) {
            const ptrdiff_t pitch = static_cast<ptrdiff_t>(g_jpeg.width) * jpeg_format_bytes[format];
            ok = jpeg_decode_scan({.format = format, .pixels = out.data(), .pitch = pitch, .band = nullptr, .context = nullptr}) == 1;
        }
        jpeg_end();
        std::fclose(stream);
        if (!ok) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(out[0]);
    }
    bench_rate(state, LARGE_PIXELS);
}

// Ours with the decode block jpeg_decode_stream gives, given back after each decode as a
// program replacing its pictures does (core/mem keeps it for the next one of its size).
void BM_OmbrelLargeFresh(benchmark::State& state)
{
    std::string& bytes = bench_files->large;
    for (auto _ : state) {
        FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
        uint8_t* pixels = jpeg_decode_stream(stream);
        std::fclose(stream);
        if (!pixels) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(pixels[0]);
        mem_free(pixels);
    }
    bench_rate(state, LARGE_PIXELS);
}

void BM_TurboLarge(benchmark::State& state, int pixel_format, int flags)
{
    const std::string& bytes = bench_files->large;
    tjhandle handle = tjInitDecompress();
    std::vector<unsigned char> out(static_cast<size_t>(LARGE_PIXELS) * tjPixelSize[pixel_format]);
    for (auto _ : state) {
        if (tjDecompress2(handle, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data(), LARGE_WIDTH, 0, LARGE_HEIGHT,
                          pixel_format, flags) != 0) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(out[0]);
    }
    tjDestroy(handle);
    bench_rate(state, LARGE_PIXELS);
}

// stb_image gives its pixels in a block of its own each time; it cannot take a buffer.
void BM_StbLarge(benchmark::State& state)
{
    const std::string& bytes = bench_files->large;
    for (auto _ : state) {
        int width = 0, height = 0, components = 0;
        stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width, &height,
                                                &components, 3);
        if (!pixels) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::DoNotOptimize(pixels[0]);
        stbi_image_free(pixels);
    }
    bench_rate(state, LARGE_PIXELS);
}

// Copying the output's bytes from one kept buffer to another: no decoder can place its
// pixels faster.
void BM_MemcpyLarge(benchmark::State& state, int bytes_per_pixel)
{
    const size_t size = static_cast<size_t>(LARGE_PIXELS) * bytes_per_pixel;
    std::vector<uint8_t> from(size, 1), to(size);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::DoNotOptimize(to[size - 1]);
        benchmark::ClobberMemory();
    }
    bench_rate(state, LARGE_PIXELS);
}

// Keeps every repetition's time per iteration of each benchmark, to print the medians,
// the spread and the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                seconds_[run.run_name.str()].push_back(run.GetAdjustedRealTime());
    }
    // Our benchmark beside its peer's: median times (lowest to highest in brackets) and
    // the peer's median time divided by ours, which is how many times faster we are.
    void PrintPair(const std::string& ours, const std::string& peer) const
    {
        const auto a = seconds_.find(ours);
        const auto b = seconds_.find(peer);
        if (a == seconds_.end() || b == seconds_.end())
            return;
        std::printf("%-28s %9.3f [%9.3f %9.3f]   %-26s %9.3f [%9.3f %9.3f]   speed %.2fx\n", ours.c_str(), median(a->second), low(a->second),
                    high(a->second), peer.c_str(), median(b->second), low(b->second), high(b->second), median(b->second) / median(a->second));
    }

private:
    static double median(std::vector<double> times)
    {
        std::sort(times.begin(), times.end());
        const size_t n = times.size();
        return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    }
    static double low(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }
    static double high(const std::vector<double>& times) { return *std::max_element(times.begin(), times.end()); }
    std::map<std::string, std::vector<double>> seconds_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench_files = new BenchFiles();
    std::vector<std::pair<std::string, std::string>> pairs;
    const auto add = [](const std::string& name, auto&&... arguments) {
        benchmark::RegisterBenchmark(name.c_str(), arguments...)->Unit(benchmark::kMillisecond);
    };
    static constexpr const char* synthetic[][2] = {{"420", "420.jpg"}, {"444", "444.jpg"}, {"grey", "grey.jpg"}};
    static constexpr std::pair<const char*, VectorLevel> lower_levels[] = {
        {"Avx2", VECTOR_AVX2}, {"Sse2", VECTOR_SSE2}, {"Scalar", VECTOR_PORTABLE}};
    // Each peer with its defaults ("") and its fast settings ("Fast"); ours is paired with
    // both, the fast one last.
    static constexpr std::pair<const char*, int> turbo_flags[] = {{"", 0}, {"Fast", TURBO_FAST}};
    const auto pair_both = [&pairs](const std::string& ours, const std::string& peer, const std::string& picture) {
        for (const auto& [suffix, flags] : turbo_flags)
            pairs.emplace_back(ours, peer + suffix + "/" + picture);
    };
    for (const auto& [picture, path] : synthetic) {
        add(std::string("Ombrel/") + picture, BM_Ombrel, path);
        for (const auto& [name, level] : lower_levels)
            if (level < jpeg_best_level()) {
                add(std::string("Ombrel") + name + "/" + picture, BM_OmbrelAt, path, level);
                pair_both(std::string("Ombrel") + name + "/" + picture, "LibjpegTurbo", picture);
            }
        for (const auto& [suffix, flags] : turbo_flags)
            add(std::string("LibjpegTurbo") + suffix + "/" + picture, BM_LibjpegTurbo, path, flags != 0);
        pair_both(std::string("Ombrel/") + picture, "LibjpegTurbo", picture);
    }
    std::vector<const Picture*> all;
    const auto add_pictures = [&](const std::string& name, const std::vector<const Picture*>& pictures) {
        add("ImageLoad/" + name, BM_ImageLoad, pictures);
        add("OmbrelMemory/" + name, BM_OmbrelMemory, pictures);
        for (const auto& [suffix, flags] : turbo_flags) {
            add(std::string("TurboBgrx") + suffix + "/" + name, BM_TurboBgrx, pictures, flags);
            add(std::string("TurboMemory") + suffix + "/" + name, BM_TurboMemory, pictures, flags);
        }
        pair_both("ImageLoad/" + name, "TurboBgrx", name);
        pair_both("OmbrelMemory/" + name, "TurboMemory", name);
    };
    for (const Picture& picture : bench_files->pictures) {
        if (picture.width == 0)
            continue;
        all.push_back(&picture);
        add_pictures(picture.name, {&picture});
    }
    if (!all.empty())
        add_pictures("all", all);
    add("OmbrelLarge/rgb", BM_OmbrelLarge, JPEG_FORMAT_RGB);
    add("OmbrelLarge/screen", BM_OmbrelLarge, JPEG_FORMAT_SCREEN);
    add("OmbrelLargeFresh/rgb", BM_OmbrelLargeFresh);
    for (const auto& [suffix, flags] : turbo_flags) {
        add(std::string("TurboLarge") + suffix + "/rgb", BM_TurboLarge, static_cast<int>(TJPF_RGB), flags);
        add(std::string("TurboLarge") + suffix + "/bgrx", BM_TurboLarge, static_cast<int>(TJPF_BGRX), flags);
    }
    add("StbLarge/rgb", BM_StbLarge);
    add("MemcpyLarge/rgb", BM_MemcpyLarge, 3);
    add("MemcpyLarge/bgrx", BM_MemcpyLarge, 4);
    pair_both("OmbrelLarge/rgb", "TurboLarge", "rgb");
    pair_both("OmbrelLarge/screen", "TurboLarge", "bgrx");
    pair_both("OmbrelLargeFresh/rgb", "TurboLarge", "rgb");
    pairs.emplace_back("OmbrelLarge/rgb", "StbLarge/rgb");
    pairs.emplace_back("OmbrelLarge/rgb", "MemcpyLarge/rgb");
    pairs.emplace_back("OmbrelLarge/screen", "MemcpyLarge/bgrx");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nmilliseconds an iteration: median [lowest highest] of the repetitions\n");
    for (const auto& [ours, peer] : pairs)
        reporter.PrintPair(ours, peer);
    delete bench_files;
    benchmark::Shutdown();
    return 0;
}
