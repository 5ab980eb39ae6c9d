// Frame time of presenting the screen through the SDL back end (the window surface,
// copied as it is), beside its peer, SDL's renderer with a streaming texture (upload,
// copy, present), at 640 x 300 and 1920 x 1080; and of the enlarged present, 640 x 300
// at scale 4 into a 2560 x 1200 window (our pixel repetition), beside the unscaled one
// as its peer and beside SDL's own scaled blit into the same surface. Runs in the X
// server that DISPLAY names (give it a screen of 2560 x 1200 or more, e.g. Xvfb -screen 0
// 2560x1600x24), else on SDL's headless driver. Prints each path's milliseconds a frame
// and the ratios.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "device/device.h"
#include "device/window_enlarge.h"
#include "device/window_ops.h"

namespace {

// Seconds a frame of the last run of each path and size, for the ratios at the end.
std::map<std::pair<int, int>, double> surface_seconds;
std::map<std::pair<int, int>, double> texture_seconds;
double enlarged_seconds = 0;
double sdl_scaled_seconds = 0;
double repetition_seconds = 0;

intptr_t bench_ignore(void*, uint32_t, uintptr_t, intptr_t) { return 0; }

// A screen with something on it, so neither path can skip identical frames.
std::vector<uint32_t> bench_screen(int width, int height, int frame)
{
    std::vector<uint32_t> screen(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            screen[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                rgb_pack(x + frame, y, x ^ y);
    return screen;
}

// Wall-clock seconds a frame since start, over the iterations run so far.
double bench_per_frame(std::chrono::steady_clock::time_point start, const benchmark::State& state)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() ? seconds / double(state.iterations()) : 0;
}

void bench_drain_events()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

// The back end presents into a window `scale` times the screen's size, enlarged.
double bench_present(benchmark::State& state, int width, int height, int scale)
{
    const WindowOps& ops = window_platform_ops;
    ops.register_class("OmbrelEngine", 0x23, bench_ignore, nullptr, 101);
    void* window =
        ops.create_window("OmbrelEngine", "present bench", 0x80000, 0, 0, width * scale, height * scale, nullptr);
    if (!window) {
        state.SkipWithError(SDL_GetError());
        return 0;
    }
    ops.show_window(window, 1);
    void* dc = ops.get_dc(window);
    const std::vector<uint32_t> frames[2] = {bench_screen(width, height, 0), bench_screen(width, height, 1)};
    uint8_t bitmap_info[DEVICE_BITMAP_INFO_SIZE] = {};
    ops.present(dc, width, height, frames[0].data(), bitmap_info);
    int frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ops.present(dc, width, height, frames[frame & 1].data(), bitmap_info);
        ++frame;
        if ((frame & 63) == 0)
            bench_drain_events();
    }
    const double seconds = bench_per_frame(start, state);
    ops.default_proc(window, WM_CLOSE, 0, 0);
    return seconds;
}

void BM_present_window_surface(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    surface_seconds[{width, height}] = bench_present(state, width, height, 1);
}

void BM_present_enlarged(benchmark::State& state)
{
    enlarged_seconds = bench_present(state, 640, 300, 4);
}

// The pixel repetition alone, into memory: the present's own share of the enlarged
// frame, the rest being the window system's.
void BM_enlarge_in_memory(benchmark::State& state)
{
    const std::vector<uint32_t> frames[2] = {bench_screen(640, 300, 0), bench_screen(640, 300, 1)};
    std::vector<uint32_t> window(2560 * 1200);
    int frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        window_enlarge(frames[frame & 1].data(), 640, 300, 4, reinterpret_cast<uint8_t*>(window.data()), 2560 * 4);
        benchmark::DoNotOptimize(window.data());
        ++frame;
    }
    repetition_seconds = bench_per_frame(start, state);
}

// SDL's nearest-pixel scaled blit from the screen into the window surface of the same
// window, then the same update.
void BM_present_sdl_scaled_blit(benchmark::State& state)
{
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("present bench peer", 0, 0, 2560, 1200, SDL_WINDOW_SHOWN);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) {
        state.SkipWithError(SDL_GetError());
        if (window)
            SDL_DestroyWindow(window);
        return;
    }
    std::vector<uint32_t> frames[2] = {bench_screen(640, 300, 0), bench_screen(640, 300, 1)};
    SDL_Surface* sources[2];
    for (int i = 0; i < 2; ++i)
        sources[i] = SDL_CreateRGBSurfaceWithFormatFrom(frames[i].data(), 640, 300, 32, 640 * 4,
                                                        SDL_PIXELFORMAT_XRGB8888);
    SDL_Rect target{0, 0, 2560, 1200};
    int frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        SDL_BlitScaled(sources[frame & 1], nullptr, surface, &target);
        SDL_UpdateWindowSurface(window);
        ++frame;
        if ((frame & 63) == 0)
            bench_drain_events();
    }
    sdl_scaled_seconds = bench_per_frame(start, state);
    for (SDL_Surface* source : sources)
        SDL_FreeSurface(source);
    SDL_DestroyWindow(window);
}

void BM_present_streaming_texture(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("present bench peer", 0, 0, width, height, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, width, height)
                 : nullptr;
    if (!texture) {
        state.SkipWithError(SDL_GetError());
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        return;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    state.SetLabel(info.name);
    const std::vector<uint32_t> frames[2] = {bench_screen(width, height, 0), bench_screen(width, height, 1)};
    int frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        SDL_UpdateTexture(texture, nullptr, frames[frame & 1].data(), width * 4);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        ++frame;
        if ((frame & 63) == 0)
            bench_drain_events();
    }
    texture_seconds[{width, height}] = bench_per_frame(start, state);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

}  // namespace

BENCHMARK(BM_present_window_surface)->Args({640, 300})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_present_streaming_texture)->Args({640, 300})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_present_enlarged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_enlarge_in_memory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_present_sdl_scaled_blit)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%-11s %16s %18s %8s\n", "screen", "surface ms/frame", "texture ms/frame", "ratio");
    for (const auto& [size, surface] : surface_seconds) {
        const auto peer = texture_seconds.find(size);
        if (peer == texture_seconds.end() || surface <= 0)
            continue;
        std::printf("%4d x %-4d %16.3f %18.3f %7.2fx\n", size.first, size.second, surface * 1e3, peer->second * 1e3,
                    peer->second / surface);
    }
    const auto unscaled = surface_seconds.find({640, 300});
    if (enlarged_seconds > 0 && unscaled != surface_seconds.end()) {
        std::printf("\n640 x 300 at scale 4 (2560 x 1200): %.3f ms/frame, %.2fx the unscaled present's %.3f ms",
                    enlarged_seconds * 1e3, enlarged_seconds / unscaled->second, unscaled->second * 1e3);
        if (sdl_scaled_seconds > 0)
            std::printf("; SDL's scaled blit %.3f ms (%.2fx ours)", sdl_scaled_seconds * 1e3,
                        sdl_scaled_seconds / enlarged_seconds);
        std::printf("\n  of which the pixel repetition in memory %.3f ms\n", repetition_seconds * 1e3);
    }
    return 0;
}
