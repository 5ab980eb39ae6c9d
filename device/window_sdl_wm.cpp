#include "device/window_sdl_wm.h"

#include <SDL.h>

namespace {

// Xlib's types and constants as its header gives them. The library is loaded as SDL
// loads it, so that building needs none of X11's development files.
struct XDisplay;
using XWindow = unsigned long;
using XAtom = unsigned long;
using XErrorHandler = int (*)(XDisplay*, void*);
constexpr XAtom X_ATOM = 4;     // XA_ATOM
constexpr XAtom X_WINDOW = 33;  // XA_WINDOW
constexpr int X_SUCCESS = 0;

struct Xlib {
    XDisplay* (*open_display)(const char* name);
    int (*close_display)(XDisplay* display);
    XWindow (*default_root_window)(XDisplay* display);
    XAtom (*intern_atom)(XDisplay* display, const char* name, int only_if_exists);
    int (*get_window_property)(XDisplay* display, XWindow window, XAtom property, long offset, long length,
                               int remove, XAtom type, XAtom* actual_type, int* actual_format,
                               unsigned long* count, unsigned long* bytes_after, unsigned char** data);
    int (*free)(void* data);
    int (*sync)(XDisplay* display, int discard);
    XErrorHandler (*set_error_handler)(XErrorHandler handler);
};

template <typename Function>
bool wm_load(void* library, const char* name, Function* function)
{
    *function = reinterpret_cast<Function>(SDL_LoadFunction(library, name));
    return *function != nullptr;
}

bool wm_load_all(void* library, Xlib* x)
{
    return wm_load(library, "XOpenDisplay", &x->open_display) &&
           wm_load(library, "XCloseDisplay", &x->close_display) &&
           wm_load(library, "XDefaultRootWindow", &x->default_root_window) &&
           wm_load(library, "XInternAtom", &x->intern_atom) &&
           wm_load(library, "XGetWindowProperty", &x->get_window_property) && wm_load(library, "XFree", &x->free) &&
           wm_load(library, "XSync", &x->sync) && wm_load(library, "XSetErrorHandler", &x->set_error_handler);
}

// A window that has gone gives an error instead of its property: nothing to end the
// program for.
int wm_ignore_error(XDisplay*, void*) { return 0; }

// The property's 32-bit items (longs, as Xlib hands them) of the given type, into
// items; their count, 0 when the property is missing or of another type.
unsigned long wm_property(const Xlib& x, XDisplay* display, XWindow window, const char* name, XAtom type,
                          unsigned long* items, unsigned long capacity)
{
    XAtom actual_type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const XAtom property = x.intern_atom(display, name, 0);
    if (x.get_window_property(display, window, property, 0, long(capacity), 0, type, &actual_type, &format, &count,
                              &after, &data) != X_SUCCESS)
        return 0;
    if (actual_type != type || format != 32)
        count = 0;
    if (count > capacity)
        count = capacity;
    for (unsigned long i = 0; i < count; ++i)
        items[i] = reinterpret_cast<const unsigned long*>(data)[i];
    if (data)
        x.free(data);
    return count;
}

// EWMH: the root's _NET_SUPPORTING_WM_CHECK names a window whose own property names it
// (a manager that has gone leaves the root's behind, and its window with it), and the
// root's _NET_SUPPORTED lists _NET_WM_STATE_FULLSCREEN.
bool wm_knows_fullscreen(const Xlib& x, XDisplay* display)
{
    const XWindow root = x.default_root_window(display);
    XWindow check = 0;
    XWindow named = 0;
    if (wm_property(x, display, root, "_NET_SUPPORTING_WM_CHECK", X_WINDOW, &check, 1) != 1 ||
        wm_property(x, display, check, "_NET_SUPPORTING_WM_CHECK", X_WINDOW, &named, 1) != 1 || named != check)
        return false;
    const XAtom fullscreen = x.intern_atom(display, "_NET_WM_STATE_FULLSCREEN", 0);
    constexpr unsigned long SUPPORTED_MAX = 1024;
    unsigned long supported[SUPPORTED_MAX];
    const unsigned long count = wm_property(x, display, root, "_NET_SUPPORTED", X_ATOM, supported, SUPPORTED_MAX);
    for (unsigned long i = 0; i < count; ++i)
        if (supported[i] == fullscreen)
            return true;
    return false;
}

}  // namespace

// Asked on a connection of its own, which takes a few milliseconds at each switch, so
// that a window manager started or ended while the program runs is seen.
bool window_sdl_wm_fullscreen()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0)
        return false;
    if (SDL_strcmp(driver, "x11") != 0)
        return true;
    void* library = SDL_LoadObject("libX11.so.6");
    if (!library)
        return false;
    Xlib x{};
    bool knows = false;
    XDisplay* display = wm_load_all(library, &x) ? x.open_display(nullptr) : nullptr;
    if (display) {
        const XErrorHandler previous = x.set_error_handler(wm_ignore_error);
        knows = wm_knows_fullscreen(x, display);
        x.sync(display, 0);
        x.set_error_handler(previous);
        x.close_display(display);
    }
    SDL_UnloadObject(library);
    return knows;
}
