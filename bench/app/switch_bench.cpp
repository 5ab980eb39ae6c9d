// Page switch speed with the shipped pictures, at the screen sizes readers have (640 x 300,
// 1920 x 1080, 3840 x 2160): switch_page to the cover and to the introduction, the whole
// work of the click that opens them (the loading band drawn, both pictures decoded and
// fitted to the screen), beside its peer, the decoding of the page's two pictures alone.
// The scene is the running program's: its screen is a tracked block and the loading
// picture is held, so no switch empties a list of the tracked memory (which would create
// and delete its marker file) or lets the decoder give its work blocks back.
#include <benchmark/benchmark.h>

#include <utility>

#include "app/pages.h"
#include "app/show.h"
#include "core/file.h"
#include "core/mem.h"
#include "image/image.h"

namespace {

constexpr int32_t SWITCH_INTRODUCTION = 0;  // the first menu row's page

struct SwitchScene {
    void* screen;
    explicit SwitchScene(int32_t width, int32_t height)
        : screen(mem_alloc(MEM_DYNAMIC, static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4, "bench screen"))
    {
        show_release_all();
        g_show = SHOW_INITIAL;
        g_device.screen_width = width;
        g_device.screen_height = height;
        g_device.screen = static_cast<uint32_t*>(screen);
        g_data_folder = OMBREL_BENCH_DATA_DIR;
        char path[4096];
        file_data_path("loading.jpg", path, sizeof path);
        g_show.loading = image_load(path, IMAGE_RGB);
    }
    ~SwitchScene()
    {
        show_release_all();
        g_show = SHOW_INITIAL;
        g_device = {};
        mem_free(screen);
    }
};

int32_t switch_page_of(int64_t choice) { return choice == SWITCH_INTRODUCTION ? MENU_PAGES[0] : PAGE_DEFAULT; }

void BM_SwitchPage(benchmark::State& state)
{
    SwitchScene scene(static_cast<int32_t>(state.range(1)), static_cast<int32_t>(state.range(2)));
    if (!g_show.loading) {
        state.SkipWithError("no shipped pictures in " OMBREL_BENCH_DATA_DIR);
        return;
    }
    const int32_t page = switch_page_of(state.range(0));
    for (auto _ : state)
        switch_page(page);
    if (!g_show.background || !g_show.page)
        state.SkipWithError("the page's pictures did not load");
}

void BM_DecodePagePictures(benchmark::State& state)
{
    SwitchScene scene(640, 300);
    const PageEntry& entry = PAGE_TABLE[switch_page_of(state.range(0))];
    char background[4096], page[4096];
    file_data_path(entry.background, background, sizeof background);
    file_data_path(entry.page, page, sizeof page);
    for (auto _ : state) {
        Image* back = image_load(background, IMAGE_SCREEN);
        Image* picture = image_load(page, IMAGE_GREY);
        const bool loaded = back && picture;
        image_free(back);
        image_free(picture);
        if (!loaded) {
            state.SkipWithError("no shipped pictures in " OMBREL_BENCH_DATA_DIR);
            break;
        }
    }
}

// Arguments: the page (0 the introduction, 1 the cover), then the screen's width and height.
void switch_sizes(benchmark::internal::Benchmark* bench)
{
    for (int64_t choice : {1, 0})
        for (const auto& [width, height] : {std::pair{640, 300}, {1920, 1080}, {3840, 2160}})
            bench->Args({choice, width, height});
}

}  // namespace

BENCHMARK(BM_SwitchPage)->Apply(switch_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePagePictures)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
