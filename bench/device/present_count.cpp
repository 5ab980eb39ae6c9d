// Frames a running program presents, for scripts/bench-idle.sh: a library preloaded into
// the program that counts its calls of SDL's window-surface updates (one a presented
// frame) in a shared 8-byte counter, the file OMBREL_PRESENT_COUNT names, which the
// script reads at both ends of its measuring window. Built by the script, not by CMake.
#include <SDL.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<uint64_t>* present_counter()
{
    static std::atomic<uint64_t>* counter = [] () -> std::atomic<uint64_t>* {
        const char* path = std::getenv("OMBREL_PRESENT_COUNT");
        if (!path)
            return nullptr;
        const int file = open(path, O_RDWR | O_CREAT, 0644);
        if (file < 0 || ftruncate(file, sizeof(uint64_t)) != 0)
            return nullptr;
        void* shared = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
        close(file);
        return shared == MAP_FAILED ? nullptr : static_cast<std::atomic<uint64_t>*>(shared);
    }();
    return counter;
}

void present_count()
{
    if (std::atomic<uint64_t>* counter = present_counter())
        counter->fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window)
{
    static auto next = reinterpret_cast<int (*)(SDL_Window*)>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
    present_count();
    return next(window);
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count)
{
    static auto next = reinterpret_cast<int (*)(SDL_Window*, const SDL_Rect*, int)>(
        dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
    present_count();
    return next(window, rects, count);
}
