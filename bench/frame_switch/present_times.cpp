// The times a running program presents its frames, for bench/frame_switch/run.sh: a
// library preloaded into the program that appends the wall-clock time of each of its
// window-surface updates (one a presented frame), as 8 bytes of nanoseconds, to the file
// OMBREL_PRESENT_TIMES names. Built by the script, not by CMake.
#include <SDL.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

void present_time()
{
    static const int file = [] {
        const char* path = std::getenv("OMBREL_PRESENT_TIMES");
        return path ? open(path, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
    }();
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t nanoseconds = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    if (file >= 0 && write(file, &nanoseconds, sizeof nanoseconds) != sizeof nanoseconds)
        return;
}

}  // namespace

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window)
{
    static auto next = reinterpret_cast<int (*)(SDL_Window*)>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
    present_time();
    return next(window);
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count)
{
    static auto next = reinterpret_cast<int (*)(SDL_Window*, const SDL_Rect*, int)>(
        dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
    present_time();
    return next(window, rects, count);
}
