// Frame composition speed, in a tight loop and paced at 60 frames a second, on one thread
// and on the default drawing threads, for the shipped water pictures beside the worst
// cases an author may bring (full-range noise, lettering, a field of dots: see
// tests/app/water_pictures.h), at 640 x 300, 1920 x 1080 and 3840 x 2160, with
// backgrounds of the screen's size and of odd sizes the frame takes as they are (a
// water background taller than the screen, a wrapping background wider by a width that
// is not a multiple of 8; narrower ones are tiled to the screen by the page switch before
// any frame sees them). Peers in the same run: the reference steps, the portable fused
// path, and a memcpy of the bytes the reference frame touches (the background copied
// onto the screen and the page onto the height map: every byte of screen, background,
// height map and page once; the fast paths no longer store the map, so the peer does a
// fifth more than they must). The table at the end gives medians and spread over the
// repetitions (--benchmark_repetitions=N; add --benchmark_enable_random_interleaving=true
// to alternate the pictures within the run). The pause a page switch makes in the paced
// frames, with each water, is here too (switch/...); the switch's own work beside its
// decoding is in switch_bench.cpp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/frame.h"
#include "app/frame_columns.h"
#include "app/frame_pool.h"
#include "app/pages.h"
#include "app/show.h"
#include "app/show_fit.h"
#include "core/file.h"
#include "core/mem.h"
#include "water_pictures.h"

namespace {

// The paced frames' period: the program's 60 frames a second.
constexpr std::chrono::microseconds BENCH_FRAME_PERIOD(16667);
constexpr int64_t BENCH_PACED_FRAMES = 60;

uint32_t bench_ticks_now = 0;
// Each frame reads the clock once (twice for the very first): 16 ms frames.
uint32_t bench_ticks() { return bench_ticks_now += 16; }

// The pictures of a scene's water: the shipped pair, or one of the made kinds.
constexpr int32_t WATER_SHIPPED = -1;

const char* water_name(int32_t water)
{
    return water == WATER_SHIPPED ? "shipped" : WATER_KIND_NAMES[water];
}

Image* bench_water(int32_t water, int32_t which)
{
    if (water != WATER_SHIPPED)
        return water_picture(WaterKind(water), which);
    g_data_folder = OMBREL_BENCH_DATA_DIR;
    char path[4096];
    file_data_path(ISSUE_WATER_PICTURES[which], path, sizeof path);
    Image* image = image_load(path, IMAGE_GREY);
    show_fit_water(image);
    return image;
}

// The background's size beside the screen's.
enum BackgroundSize { BACK_SCREEN, BACK_ODD };
constexpr int32_t BACK_ODD_EXTRA_ROWS = 37;     // water mode: rows below the screen, never read
constexpr int32_t BACK_ODD_EXTRA_COLUMNS = 13;  // wrapping mode: a row stride past the screen's width
constexpr int32_t BACK_ODD_WRAP_ROWS = 333;
constexpr int32_t BACK_WRAP_ROWS = 512;

// A scene: the water pictures, a colourful background, and a page of text lines (about
// a third of their pixels not neutral) with gaps between, like the shipped pages.
struct Scene {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> screen;

    Scene(int32_t w, int32_t h, int32_t water_mode, int32_t water, BackgroundSize size)
        : width(w), height(h), screen(size_t(w) * h)
    {
        show_release_all();
        g_show = SHOW_INITIAL;
        g_device.screen_width = w;
        g_device.screen_height = h;
        g_device.screen = screen.data();
        g_show.water_mode = water_mode;
        g_show.height_map = image_new(w, h, 1);
        g_show.water1 = bench_water(water, 0);
        g_show.water2 = bench_water(water, 1);
        const bool odd = size == BACK_ODD;
        const int32_t back_width = water_mode || !odd ? w : w + BACK_ODD_EXTRA_COLUMNS;
        const int32_t back_height = water_mode ? h + (odd ? BACK_ODD_EXTRA_ROWS : 0)
                                               : odd ? BACK_ODD_WRAP_ROWS : BACK_WRAP_ROWS;
        g_show.background = image_new(back_width, back_height, 4);
        auto* back = reinterpret_cast<uint32_t*>(g_show.background->pixels);
        for (int32_t y = 0; y < back_height; ++y)
            for (int32_t x = 0; x < back_width; ++x)
                back[y * back_width + x] = uint32_t(x * 255 / back_width) << 16 | uint32_t(y & 255) << 8 |
                                           (water_hash(uint32_t(y * back_width + x)) & 63);
        const int32_t page_height = h * 2;
        g_show.page = image_new(w, page_height, 1);
        for (int32_t y = 0; y < page_height; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const bool text_line = y % 30 < 20 && x > w / 16 && x < w - w / 16;
                const uint32_t noise = water_hash(uint32_t(y * w + x) ^ 0x5bd1e995u);
                g_show.page->pixels[y * w + x] = text_line && noise % 3 == 0 ? uint8_t(noise >> 8) : 128;
            }
        g_show.scroll = -50;
        g_frame_clock = {bench_ticks};
    }
    bool complete() const { return g_show.water1 && g_show.water2 && g_show.background && g_show.page; }
    ~Scene()
    {
        show_release_all();
        g_show = SHOW_INITIAL;
        g_device = {};
    }
};

struct FrameCase {
    bool paced;  // frames 1/60 s apart, as the program presents them, instead of a tight loop
    int32_t water_mode;
    int32_t water;  // WATER_SHIPPED or a WaterKind
    BackgroundSize background;
    FramePath path;
    int32_t threads;  // drawing threads, the benchmark's own included
    int32_t width, height;
};

void bench_frame(benchmark::State& state, FrameCase c)
{
    Scene scene(c.width, c.height, c.water_mode, c.water, c.background);
    if (!scene.complete()) {
        state.SkipWithError("a picture is missing (the shipped ones come from " OMBREL_BENCH_DATA_DIR ")");
        return;
    }
    frame_select_path(c.path);
    frame_columns_for_page(g_show, c.width, c.height);
    frame_pool_start(c.threads);
    auto deadline = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (c.paced) {
            deadline += BENCH_FRAME_PERIOD;
            std::this_thread::sleep_until(deadline);
        }
        const auto start = std::chrono::steady_clock::now();
        compose_frame();
        g_show.scroll = -50;  // the same page rows every frame
        benchmark::DoNotOptimize(scene.screen.data());
        benchmark::ClobberMemory();
        if (c.paced)
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    frame_select_path(frame_best_path());
    frame_pool_stop();
}

void bench_memcpy(benchmark::State& state, int32_t width, int32_t height)
{
    Scene scene(width, height, 1, WATER_GENTLE, BACK_SCREEN);
    const size_t pixels = size_t(scene.width) * scene.height;
    for (auto _ : state) {
        std::memcpy(scene.screen.data(), g_show.background->pixels, pixels * 4);
        std::memcpy(g_show.height_map->pixels, g_show.page->pixels, pixels);
        benchmark::DoNotOptimize(scene.screen.data());
        benchmark::ClobberMemory();
    }
}

// The pause of a page switch as the program shows it. The program's pass that takes the
// click presents the loading band at once, decodes and fits the new page's pictures, then
// composes and presents the first frame of the new page; the frames before and after come
// one period apart. So the screen waits from the switch's start to the end of that first
// frame: an iteration is one such pass, between the cover and the first page (both water
// pages) in turn, after BENCH_SWITCH_FRAMES paced frames of the page it leaves; its time
// is that wait, and the table gives it less the frame period.
constexpr int64_t BENCH_SWITCH_FRAMES = 20;
constexpr int64_t BENCH_SWITCHES = 12;

void bench_switch_pause(benchmark::State& state, int32_t water, int32_t width, int32_t height)
{
    show_release_all();
    g_show = SHOW_INITIAL;
    g_data_folder = OMBREL_BENCH_DATA_DIR;
    void* screen = mem_alloc(MEM_DYNAMIC, uint32_t(width) * uint32_t(height) * 4, "bench screen");
    g_device.screen_width = width;
    g_device.screen_height = height;
    g_device.screen = static_cast<uint32_t*>(screen);
    g_frame_clock = {bench_ticks};
    g_show.loading = page_load("loading.jpg", IMAGE_RGB);
    g_show.height_map = show_new_height_map();
    g_show.water1 = bench_water(water, 0);
    g_show.water2 = bench_water(water, 1);
    frame_select_path(frame_best_path());
    frame_pool_start(0);
    int32_t page = PAGE_DEFAULT;
    switch_page(page);
    if (!g_show.loading || !g_show.water1 || !g_show.water2 || !g_show.background || !g_show.page)
        state.SkipWithError("a picture is missing (the shipped ones come from " OMBREL_BENCH_DATA_DIR ")");
    auto deadline = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!g_show.background)
            break;
        for (int64_t frame = 0; frame < BENCH_SWITCH_FRAMES; ++frame) {
            deadline += BENCH_FRAME_PERIOD;
            std::this_thread::sleep_until(deadline);
            compose_frame();
        }
        deadline += BENCH_FRAME_PERIOD;
        std::this_thread::sleep_until(deadline);
        const auto start = std::chrono::steady_clock::now();
        page = page == PAGE_DEFAULT ? 0 : PAGE_DEFAULT;
        switch_page(page);
        compose_frame();
        benchmark::DoNotOptimize(g_device.screen);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        deadline = deadline > end ? deadline : end;
    }
    frame_pool_stop();
    show_release_all();
    g_show = SHOW_INITIAL;
    g_device = {};
    mem_free(screen);
}

struct Size {
    int32_t width, height;
};
constexpr Size SIZES[] = {{640, 300}, {1920, 1080}, {3840, 2160}};
constexpr int32_t WATERS[] = {WATER_SHIPPED, WATER_NOISE, WATER_LETTERING, WATER_DOTS};

const char* path_label(FramePath path)
{
    return path == FRAME_REFERENCE ? "reference" : path == FRAME_FUSED ? "fused" : "fast";
}

std::string size_label(Size size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// Names read mode/pictures/background/path/threads/size, e.g.
// water/noise/screen/fast/t4/1920x1080; paced water frames are "paced/...".
std::string case_name(const FrameCase& c)
{
    const char* mode = c.paced ? "paced/" : c.water_mode ? "water/" : "wrap/";
    return std::string(mode) + (c.water_mode ? water_name(c.water) : "-") + "/" +
           (c.background == BACK_ODD ? "odd" : "screen") + "/" + path_label(c.path) + "/t" +
           std::to_string(c.threads) + "/" + size_label({c.width, c.height});
}

// The CPU time is the whole process's, the workers' included; a paced frame's takes in
// what waking up for it costs, and its wall time is the frame's alone.
void register_frame(const FrameCase& c)
{
    auto* bench = benchmark::RegisterBenchmark(case_name(c).c_str(), bench_frame, c)
                      ->Unit(benchmark::kMicrosecond)
                      ->MeasureProcessCPUTime();
    if (c.paced)
        bench->UseManualTime()->Iterations(BENCH_PACED_FRAMES);
}

// Every water picture with the fast path at every size, both background sizes, on one
// thread and on the default threads, in a tight loop and paced at 1920 x 1080 and
// 3840 x 2160; the slower paths, the wrapping mode and the peer beside them; and for the
// choice of the default, the shipped and the noise pictures on other thread counts.
void register_all()
{
    const FramePath fast = frame_best_path();
    const int32_t threads = frame_pool_start(0);
    frame_pool_stop();
    for (Size size : SIZES) {
        for (int32_t count : {1, threads}) {
            for (int32_t water : WATERS)
                for (BackgroundSize back : {BACK_SCREEN, BACK_ODD})
                    register_frame({false, 1, water, back, fast, count, size.width, size.height});
            for (BackgroundSize back : {BACK_SCREEN, BACK_ODD})
                register_frame({false, 0, WATER_GENTLE, back, fast, count, size.width, size.height});
            if (size.width > 640)
                for (int32_t water : WATERS)
                    register_frame({true, 1, water, BACK_SCREEN, fast, count, size.width, size.height});
            if (threads == 1)
                break;
        }
        if (size.width > 640)
            for (int32_t count : {2, 3, 4, 6, 8})
                if (count != threads)
                    for (int32_t water : {WATER_SHIPPED, int32_t(WATER_NOISE)})
                        register_frame({false, 1, water, BACK_SCREEN, fast, count, size.width, size.height});
        if (size.width < 3840)
            for (int32_t water : {WATER_SHIPPED, int32_t(WATER_NOISE)}) {
                register_frame({false, 1, water, BACK_SCREEN, FRAME_REFERENCE, 1, size.width, size.height});
                register_frame({false, 1, water, BACK_SCREEN, FRAME_FUSED, 1, size.width, size.height});
            }
        benchmark::RegisterBenchmark(("memcpy/" + size_label(size)).c_str(), bench_memcpy, size.width, size.height)
            ->Unit(benchmark::kMicrosecond);
        if (size.width > 640)
            for (int32_t water : WATERS)
                benchmark::RegisterBenchmark(
                    ("switch/" + std::string(water_name(water)) + "/" + size_label(size)).c_str(),
                    bench_switch_pause, water, size.width, size.height)
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(BENCH_SWITCHES);
    }
}

// Keeps the time per iteration of every repetition of every benchmark, for the table
// printed at the end.
class TableReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> seconds;
    std::map<std::string, std::vector<double>> cpu_seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
                seconds[run.run_name.function_name].push_back(run.GetAdjustedRealTime() / unit);
                cpu_seconds[run.run_name.function_name].push_back(run.GetAdjustedCPUTime() / unit);
            }
    }
};

struct Spread {
    double median = 0, low = 0, high = 0;
};

Spread spread_of(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

// The name of the same frame with part `index` of the name (0 the mode, 1 the pictures,
// 4 the threads) replaced.
std::string name_with_part(const std::string& name, int32_t index, const std::string& part)
{
    size_t first = 0;
    for (int32_t i = 0; i < index; ++i)
        first = name.find('/', first) + 1;
    return name.substr(0, first) + part + name.substr(name.find('/', first));
}

void print_table(const TableReporter& reporter)
{
    const auto find = [](const std::map<std::string, std::vector<double>>& table, const std::string& name) {
        const auto found = table.find(name);
        return found == table.end() ? Spread{} : spread_of(found->second);
    };
    const auto get = [&](const std::string& name) { return find(reporter.seconds, name); };
    const auto ratio = [](char (&text)[16], double over, double under) {
        if (over > 0 && under > 0)
            std::snprintf(text, sizeof text, "%.2f", over / under);
    };
    std::printf("\nmedian ms a frame (lowest - highest of the repetitions) and median CPU ms of the whole\n"
                "process a frame (paced: with the wake-up); x shipped: over the shipped pictures' median\n"
                "with the same size, background and threads, wall time and CPU; x t1: over the same\n"
                "frame's wall time on one thread; x memcpy: over the peer's median\n");
    std::printf("%-46s %8s %17s %8s %9s %9s %6s %8s\n", "frame", "ms", "spread", "cpu ms", "x shipped", "cpu x sh.",
                "x t1", "x memcpy");
    for (const auto& [name, values] : reporter.seconds) {
        if (name.rfind("memcpy/", 0) == 0 || name.rfind("BM_", 0) == 0 || name.rfind("switch/", 0) == 0)
            continue;
        const Spread s = spread_of(values);
        const Spread cpu = find(reporter.cpu_seconds, name);
        const bool worst = name.find("/shipped/") == std::string::npos && name.rfind("wrap/", 0) != 0;
        const std::string shipped = name_with_part(name, 1, "shipped");
        char range[40], over_shipped[16] = "-", cpu_over_shipped[16] = "-", over_one[16] = "-", over_copy[16] = "-";
        std::snprintf(range, sizeof range, "%.3f - %.3f", s.low * 1e3, s.high * 1e3);
        if (worst) {
            ratio(over_shipped, s.median, get(shipped).median);
            ratio(cpu_over_shipped, cpu.median, find(reporter.cpu_seconds, shipped).median);
        }
        if (name.find("/t1/") == std::string::npos)
            ratio(over_one, s.median, get(name_with_part(name, 4, "t1")).median);
        ratio(over_copy, s.median, get("memcpy/" + name.substr(name.rfind('/') + 1)).median);
        std::printf("%-46s %8.3f %17s %8.3f %9s %9s %6s %8s\n", name.c_str(), s.median * 1e3, range, cpu.median * 1e3,
                    over_shipped, cpu_over_shipped, over_one, over_copy);
    }
    for (const auto& [name, values] : reporter.seconds)
        if (name.rfind("memcpy/", 0) == 0) {
            const Spread s = spread_of(values);
            std::printf("%-44s %9.3f %9.3f - %.3f\n", name.c_str(), s.median * 1e3, s.low * 1e3, s.high * 1e3);
        }
    const double period = std::chrono::duration<double>(BENCH_FRAME_PERIOD).count();
    for (const auto& [name, values] : reporter.seconds)
        if (name.rfind("switch/", 0) == 0) {
            const Spread s = spread_of(values);
            const Spread shipped = get(name_with_part(name, 1, "shipped"));
            const auto beyond = [period](double wait) { return wait > period ? (wait - period) * 1e3 : 0.0; };
            std::printf("%s: the switch and its first frame %.2f ms (%.2f - %.2f), pause beyond the frame "
                        "period %.2f ms (%.2f - %.2f), wait x shipped %.2f\n",
                        name.c_str(), s.median * 1e3, s.low * 1e3, s.high * 1e3, beyond(s.median), beyond(s.low),
                        beyond(s.high), shipped.median > 0 ? s.median / shipped.median : 0.0);
        }
    for (const auto& [choice, page] : {std::pair{"1", "the cover"}, {"0", "the introduction"}}) {
        const Spread decode = get(std::string("BM_DecodePagePictures/") + choice);
        for (Size size : SIZES)
            if (const Spread switch_time =
                    get(std::string("BM_SwitchPage/") + choice + "/" + std::to_string(size.width) + "/" +
                        std::to_string(size.height));
                switch_time.median > 0)
                std::printf("switch to %s at %s: %.2f ms, decoding its two pictures alone %.2f ms\n", page,
                            size_label(size).c_str(), switch_time.median * 1e3, decode.median * 1e3);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The tracked memory writes its marker files into the working directory.
    std::string work = (std::filesystem::temp_directory_path() / "ombrel-bench-XXXXXX").string();
    if (!mkdtemp(work.data()) || chdir(work.c_str()) != 0)
        return 1;
    register_all();
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print_table(reporter);
    std::filesystem::remove_all(work);
    return 0;
}
