// Decode speed of the engine's JPEG decoder beside libjpeg-turbo's in the same run, on a
// photo-like 1920 x 1080 picture (quality 90) as 4:2:0, as 4:4:4 and as grey. Both
// decode the same file from disk to R, G, B (grey: one byte a pixel); each prints
// megapixels a second, ours also at lower vector levels, and the run ends with our speed
// divided by the peer's for each picture. Run with --benchmark_repetitions=5 for medians.
#include <benchmark/benchmark.h>

#include <jpeglib.h>

#include <cmath>
#include <cstdio>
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

// Smooth shading, edges and fine texture with noise: the mix of a camera picture.
std::vector<uint8_t> bench_photo()
{
    std::vector<uint8_t> rgb(static_cast<size_t>(BENCH_WIDTH) * BENCH_HEIGHT * 3);
    uint32_t seed = 12345;
    for (int y = 0; y < BENCH_HEIGHT; ++y) {
        for (int x = 0; x < BENCH_WIDTH; ++x) {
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
                rgb[(static_cast<size_t>(y) * BENCH_WIDTH + x) * 3 + c] =
                    static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, channel[c]))));
        }
    }
    return rgb;
}

void bench_encode(const std::string& path, const std::vector<uint8_t>& rgb, int sampling_h, int sampling_v, bool grey)
{
    JpegEncodeOptions options;
    options.width = BENCH_WIDTH;
    options.height = BENCH_HEIGHT;
    options.quality = 90;
    options.sampling_h = sampling_h;
    options.sampling_v = sampling_v;
    options.grey = grey;
    write_file(path, jpeg_encode(rgb, options));
}

struct BenchFiles {
    TempWorkDir dir;
    // Held for the whole run so that no decode creates or removes a marker file of the
    // tracked memory (that happens only when a list becomes empty or non-empty).
    void* keep_dynamic = mem_alloc(MEM_DYNAMIC, 1, "bench");
    void* keep_storage = mem_alloc(MEM_STORAGE, 1, "bench");
    BenchFiles()
    {
        const std::vector<uint8_t> photo = bench_photo();
        bench_encode("420.jpg", photo, 2, 2, false);
        bench_encode("444.jpg", photo, 1, 1, false);
        bench_encode("grey.jpg", photo, 1, 1, true);
    }
    ~BenchFiles()
    {
        mem_free(keep_dynamic);
        mem_free(keep_storage);
    }
};

BenchFiles* bench_files;

void bench_rate(benchmark::State& state)
{
    state.counters["Mpixel"] = benchmark::Counter(static_cast<double>(BENCH_WIDTH) * BENCH_HEIGHT / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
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
    bench_rate(state);
}

// The same at a lower vector level, as on a processor without AVX2 (SSE2) or with no
// vector unit at all (scalar); run only for levels below the best one.
void BM_OmbrelAt(benchmark::State& state, const char* path, JpegSimd level)
{
    const JpegSimd saved = jpeg_kernels().level;
    jpeg_select_kernels(level);
    BM_Ombrel(state, path);
    jpeg_select_kernels(saved);
}

void BM_LibjpegTurbo(benchmark::State& state, const char* path)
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
    bench_rate(state);
}

// Remembers each run's time per iteration, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark (it is reported last).
        for (const Run& run : runs) {
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median"))
                continue;
            seconds_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }
    void PrintRatios() const
    {
        for (const char* picture : {"420", "444", "grey"}) {
            const auto ours = seconds_.find(std::string("Ombrel/") + picture);
            const auto peer = seconds_.find(std::string("LibjpegTurbo/") + picture);
            if (ours == seconds_.end() || peer == seconds_.end())
                continue;
            std::printf("%-5s ombrel / libjpeg-turbo speed: %.2f", picture, peer->second / ours->second);
            for (const char* level : {"Sse2", "Scalar"}) {
                const auto slower = seconds_.find(std::string("Ombrel") + level + "/" + picture);
                if (slower != seconds_.end())
                    std::printf("   %s: %.2f", level, peer->second / slower->second);
            }
            std::printf("\n");
        }
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench_files = new BenchFiles();
    static constexpr const char* pictures[][2] = {{"420", "420.jpg"}, {"444", "444.jpg"}, {"grey", "grey.jpg"}};
    static constexpr std::pair<const char*, JpegSimd> lower_levels[] = {{"Sse2", JPEG_SIMD_SSE2}, {"Scalar", JPEG_SIMD_SCALAR}};
    for (const auto& [picture, path] : pictures) {
        benchmark::RegisterBenchmark((std::string("Ombrel/") + picture).c_str(), BM_Ombrel, path)->Unit(benchmark::kMillisecond);
        for (const auto& [name, level] : lower_levels)
            if (level < jpeg_simd_best())
                benchmark::RegisterBenchmark((std::string("Ombrel") + name + "/" + picture).c_str(), BM_OmbrelAt, path, level)
                    ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("LibjpegTurbo/") + picture).c_str(), BM_LibjpegTurbo, path)->Unit(benchmark::kMillisecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    delete bench_files;
    benchmark::Shutdown();
    return 0;
}
