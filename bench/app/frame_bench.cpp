// Frame composition speed: the water and the wrapping frame at 640 x 300 and 1920 x 1080
// (the fast water frame and its memcpy peer at 3840 x 2160 too), the fast path beside the
// reference steps and beside a memcpy of the bytes the reference frame touches (the
// background copied onto the screen and the page onto the height map: every byte of
// screen, background, height map and page once; the fast paths no longer store the map,
// so the peer does a fifth more than they must), all in one run. Page switches are in
// switch_bench.cpp.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/frame.h"
#include "app/show.h"
#include "core/mem.h"

namespace {

uint32_t bench_ticks_now = 0;
// Each frame reads the clock once (twice for the very first): 16 ms frames.
uint32_t bench_ticks() { return bench_ticks_now += 16; }

uint32_t bench_hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    return x ^ (x >> 16);
}

// A scene like the shipped ones: smooth tiling water whose height map has slopes like
// theirs (a mean of about one step of height between neighbours), a colourful
// background, and a page of text lines (about a third of their pixels not neutral)
// with gaps between.
struct Scene {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> screen;

    Scene(int32_t w, int32_t h, int32_t water_mode) : width(w), height(h), screen(size_t(w) * h)
    {
        show_release_all();
        g_show = SHOW_INITIAL;
        g_device.screen_width = w;
        g_device.screen_height = h;
        g_device.screen = screen.data();
        g_show.water_mode = water_mode;
        g_show.height_map = image_new(w, h, 1);
        g_show.water1 = image_new(256, 256, 1);
        g_show.water2 = image_new(256, 256, 1);
        const double tau = 6.283185307179586 / 256;
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < 256; ++x) {
                g_show.water1->pixels[y * 256 + x] =
                    uint8_t(180 + 14 * std::sin(tau * x) * std::cos(2 * tau * y) + 8 * std::sin(3 * tau * (x + y)));
                g_show.water2->pixels[y * 256 + x] =
                    uint8_t(60 + 12 * std::cos(2 * tau * x + 1) * std::sin(tau * y) + 8 * std::cos(3 * tau * y));
            }
        const int32_t back_height = water_mode ? h : 512;
        g_show.background = image_new(w, back_height, 4);
        auto* back = reinterpret_cast<uint32_t*>(g_show.background->pixels);
        for (int32_t y = 0; y < back_height; ++y)
            for (int32_t x = 0; x < w; ++x)
                back[y * w + x] = uint32_t(x * 255 / w) << 16 | uint32_t(y & 255) << 8 | (bench_hash(y * w + x) & 63);
        const int32_t page_height = h * 2;
        g_show.page = image_new(w, page_height, 1);
        for (int32_t y = 0; y < page_height; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const bool text_line = y % 30 < 20 && x > w / 16 && x < w - w / 16;
                const uint32_t noise = bench_hash(uint32_t(y * w + x) ^ 0x5bd1e995u);
                g_show.page->pixels[y * w + x] = text_line && noise % 3 == 0 ? uint8_t(noise >> 8) : 128;
            }
        g_show.scroll = -50;
        g_frame_clock = {bench_ticks};
    }
    ~Scene()
    {
        show_release_all();
        g_show = SHOW_INITIAL;
        g_device = {};
    }
};

void bench_frame(benchmark::State& state, int32_t water_mode, FramePath path)
{
    Scene scene(int32_t(state.range(0)), int32_t(state.range(1)), water_mode);
    frame_select_path(path);
    for (auto _ : state) {
        compose_frame();
        g_show.scroll = -50;  // the same page rows every frame
        benchmark::DoNotOptimize(scene.screen.data());
        benchmark::ClobberMemory();
    }
    frame_select_path(frame_best_path());
}

void bench_memcpy(benchmark::State& state)
{
    Scene scene(int32_t(state.range(0)), int32_t(state.range(1)), 1);
    const size_t pixels = size_t(scene.width) * scene.height;
    for (auto _ : state) {
        std::memcpy(scene.screen.data(), g_show.background->pixels, pixels * 4);
        std::memcpy(g_show.height_map->pixels, g_show.page->pixels, pixels);
        benchmark::DoNotOptimize(scene.screen.data());
        benchmark::ClobberMemory();
    }
}

void BM_WaterFast(benchmark::State& state) { bench_frame(state, 1, frame_best_path()); }
void BM_WaterReference(benchmark::State& state) { bench_frame(state, 1, FRAME_REFERENCE); }
void BM_WrapFast(benchmark::State& state) { bench_frame(state, 0, frame_best_path()); }
void BM_WrapReference(benchmark::State& state) { bench_frame(state, 0, FRAME_REFERENCE); }
void BM_WaterFusedScalar(benchmark::State& state) { bench_frame(state, 1, FRAME_FUSED); }
void BM_FrameMemcpy(benchmark::State& state) { bench_memcpy(state); }

#define FRAME_SIZES ->Args({640, 300})->Args({1920, 1080})->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_WaterFast) FRAME_SIZES->Args({3840, 2160});
BENCHMARK(BM_WaterReference) FRAME_SIZES;
BENCHMARK(BM_WaterFusedScalar) FRAME_SIZES;
BENCHMARK(BM_WrapFast) FRAME_SIZES;
BENCHMARK(BM_WrapReference) FRAME_SIZES;
BENCHMARK(BM_FrameMemcpy) FRAME_SIZES->Args({3840, 2160});

// Keeps the time per iteration of every run, for the ratios printed at the end: with
// repetitions the median of them, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || !(median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)))
                continue;
            seconds[run.run_name.str()] =
                run.GetAdjustedRealTime() / 1e6 * (run.time_unit == benchmark::kMillisecond ? 1e3 : 1);
        }
    }
};

void print_ratios(const RatioReporter& reporter)
{
    const auto get = [&](const std::string& name) {
        const auto found = reporter.seconds.find(name);
        return found == reporter.seconds.end() ? 0.0 : found->second;
    };
    std::printf("\n%-10s %-10s %12s %12s %12s %12s %14s\n", "frame", "size", "fast ms", "reference ms",
                "memcpy ms", "ref / fast", "fast / memcpy");
    for (const char* mode : {"Water", "Wrap"})
        for (const char* size : {"640/300", "1920/1080", "3840/2160"}) {
            const double fast = get(std::string("BM_") + mode + "Fast/" + size);
            const double reference = get(std::string("BM_") + mode + "Reference/" + size);
            const double copy = get(std::string("BM_FrameMemcpy/") + size);
            if (fast > 0 && copy > 0 && reference > 0)
                std::printf("%-10s %-10s %12.3f %12.3f %12.3f %12.2f %14.2f\n", mode, size, fast * 1e3,
                            reference * 1e3, copy * 1e3, reference / fast, fast / copy);
            else if (fast > 0 && copy > 0)
                std::printf("%-10s %-10s %12.3f %12s %12.3f %12s %14.2f\n", mode, size, fast * 1e3, "-", copy * 1e3,
                            "-", fast / copy);
        }
    const double scalar = get("BM_WaterFusedScalar/1920/1080");
    const double fast = get("BM_WaterFast/1920/1080");
    if (scalar > 0 && fast > 0)
        std::printf("water 1920/1080: portable fused path %.3f ms, %.2f x the fast path\n", scalar * 1e3,
                    scalar / fast);
    for (const auto& [choice, name] : {std::pair{"1", "the cover"}, {"0", "the introduction"}}) {
        const double decode = get(std::string("BM_DecodePagePictures/") + choice);
        for (const char* size : {"640/300", "1920/1080", "3840/2160"})
            if (const double switch_time = get(std::string("BM_SwitchPage/") + choice + "/" + size); switch_time > 0)
                std::printf("switch to %s at %s: %.2f ms, decoding its two pictures alone %.2f ms\n", name, size,
                            switch_time * 1e3, decode * 1e3);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The tracked memory writes its marker files into the working directory.
    std::string work = (std::filesystem::temp_directory_path() / "ombrel-bench-XXXXXX").string();
    if (!mkdtemp(work.data()) || chdir(work.c_str()) != 0)
        return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print_ratios(reporter);
    std::filesystem::remove_all(work);
    return 0;
}
