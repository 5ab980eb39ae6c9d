// The SDL2 window back end: one SDL window whose events are translated into the
// Windows messages that window_proc takes, a queue that stands for the thread's message
// queue, and presentation through the window surface: offered as the screen itself when
// it has the screen's size, format and pitch, else copied into as it is or enlarged by
// pixel repetition. F11 and Alt+Enter toggle full screen here, and game controllers,
// opened as they are plugged in, give the keys they stand for.
#include <cstdio>
#include <cstring>

#include <SDL.h>

#include "device/window_enlarge.h"
#include "device/window_icon.h"
#include "device/window_ops.h"
#include "device/window_scale.h"
#include "device/window_sdl_box.h"
#include "device/window_sdl_input.h"
#include "device/window_sdl_wm.h"

namespace {

// The queue takes one message from a poll and what its dispatch posts (the quit
// message), so it never fills; a message that found it full would be dropped.
constexpr int SDL_QUEUE_SIZE = 16;
// Game controllers open at once; one more plugged in is not heard.
constexpr int SDL_PAD_COUNT = 8;

// How the window shows full screen: SDL's desktop full screen, which the window manager
// knows as such, or the window itself without its border over the display.
enum class SdlFullscreen { off, desktop, cover };

struct SdlPad {
    SDL_GameController* controller = nullptr;  // null: a free place
    SDL_JoystickID id = -1;
    int32_t stick = 0;  // the left stick's held direction (window_pad_stick)
};

struct SdlBackend {
    WindowCallback callback = nullptr;
    SDL_Window* window = nullptr;     // null once destroyed
    SDL_Surface* surface = nullptr;   // the window surface; fetched again after a size change
    bool surface_stale = false;       // a size change came: the surface goes at the next fetch
    bool whole_update = true;         // the black around the picture is due on screen too
    SdlFullscreen fullscreen = SdlFullscreen::off;
    SDL_Rect windowed = {};           // the window's place and size before a cover
    SDL_Keycode fullscreen_key = 0;   // the full-screen key held down, whose release is ours too
    bool no_display = false;          // video could not start, or only where nothing is seen
    WindowMessage queue[SDL_QUEUE_SIZE] = {};
    int queue_first = 0;
    int queue_count = 0;
    SdlPad pads[SDL_PAD_COUNT] = {};
};

SdlBackend sdl;

void sdl_queue_push(const WindowMessage& message)
{
    if (sdl.queue_count == SDL_QUEUE_SIZE)
        return;
    sdl.queue[(sdl.queue_first + sdl.queue_count) % SDL_QUEUE_SIZE] = message;
    ++sdl.queue_count;
}

SdlInputState sdl_input_state()
{
    SdlInputState state{sdl.window, 0, 0, SDL_GetModState(), SDL_GetMouseState(nullptr, nullptr)};
    if (sdl.window) {
        SDL_GetWindowPosition(sdl.window, &state.window_x, &state.window_y);
        SDL_GetWindowSize(sdl.window, &state.area_width, &state.area_height);
        state.picture = window_scale_picture(g_window.width, g_window.height, state.area_width, state.area_height);
    }
    return state;
}

// The window without its border over the whole display: full screen that asks nothing
// of a window manager.
void sdl_cover_display()
{
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(sdl.window), &display) != 0) {
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
        return;
    }
    SDL_GetWindowPosition(sdl.window, &sdl.windowed.x, &sdl.windowed.y);
    SDL_GetWindowSize(sdl.window, &sdl.windowed.w, &sdl.windowed.h);
    SDL_SetWindowBordered(sdl.window, SDL_FALSE);
    SDL_SetWindowPosition(sdl.window, display.x, display.y);
    SDL_SetWindowSize(sdl.window, display.w, display.h);
    sdl.fullscreen = SdlFullscreen::cover;
}

// Full screen is SDL's desktop full screen, so that the window manager, Wayland and
// several monitors know it; where no window manager would answer SDL's request, the
// window covers the display itself. Either way the screen shows at the largest whole
// scale that fits, centred on black. Leaving gives the window its border, place and
// size again.
void sdl_toggle_fullscreen()
{
    switch (sdl.fullscreen) {
    case SdlFullscreen::off:
        if (window_sdl_wm_fullscreen() && SDL_SetWindowFullscreen(sdl.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
            sdl.fullscreen = SdlFullscreen::desktop;
        else
            sdl_cover_display();
        break;
    case SdlFullscreen::desktop:
        SDL_SetWindowFullscreen(sdl.window, 0);
        sdl.fullscreen = SdlFullscreen::off;
        break;
    case SdlFullscreen::cover:
        SDL_SetWindowBordered(sdl.window, SDL_TRUE);
        SDL_SetWindowSize(sdl.window, sdl.windowed.w, sdl.windowed.h);
        SDL_SetWindowPosition(sdl.window, sdl.windowed.x, sdl.windowed.y);
        sdl.fullscreen = SdlFullscreen::off;
        break;
    }
    sdl.surface_stale = true;
}

// F11 and Alt+Enter toggle on the press, auto-repeats aside; the release of the key
// that toggled is taken as well, whatever modifiers are held by then.
bool sdl_fullscreen_key(const SDL_Event& event)
{
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP)
        return false;
    const SDL_KeyboardEvent& key = event.key;
    if (key.type == SDL_KEYUP && sdl.fullscreen_key != 0 && key.keysym.sym == sdl.fullscreen_key) {
        sdl.fullscreen_key = 0;
        return true;
    }
    if (!window_sdl_fullscreen_key(key))
        return false;
    if (key.type == SDL_KEYDOWN && !key.repeat && sdl.window) {
        sdl.fullscreen_key = key.keysym.sym;
        sdl_toggle_fullscreen();
    }
    return true;
}

SdlPad* sdl_pad(SDL_JoystickID id)
{
    for (SdlPad& pad : sdl.pads)
        if (pad.controller && pad.id == id)
            return &pad;
    return nullptr;
}

SdlPad* sdl_pad_free()
{
    for (SdlPad& pad : sdl.pads)
        if (!pad.controller)
            return &pad;
    return nullptr;
}

// A controller plugged in (or there at start) is opened, and closed once unplugged;
// SDL releases its held buttons and centres its stick before it goes. An open
// controller's buttons and stick give their messages. True for the events taken here.
bool sdl_pad_event(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // Opening one already open only counts it again.
        if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            SdlPad* place = sdl_pad(id) ? nullptr : sdl_pad_free();
            if (place)
                *place = {controller, id, 0};
            else
                SDL_GameControllerClose(controller);
        }
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (SdlPad* pad = sdl_pad(event.cdevice.which)) {
            SDL_GameControllerClose(pad->controller);
            *pad = {};
        }
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: {
        SdlPad* pad = sdl_pad(event.type == SDL_CONTROLLERAXISMOTION ? event.caxis.which : event.cbutton.which);
        WindowMessage messages[2];
        const int32_t count = pad && sdl.window ? window_sdl_translate_pad(event, sdl.window, &pad->stick, messages) : 0;
        for (int32_t i = 0; i < count; ++i)
            sdl_queue_push(messages[i]);
        return true;
    }
    default:
        return false;
    }
}

// Moves SDL events into the queue until one message waits or SDL has none left.
void sdl_poll()
{
    SDL_Event event;
    while (sdl.queue_count == 0 && SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            sdl.surface_stale = true;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED)
            sdl.whole_update = true;
        if (sdl_fullscreen_key(event) || sdl_pad_event(event))
            continue;
        WindowMessage message;
        if (window_sdl_translate(event, sdl_input_state(), &message))
            sdl_queue_push(message);
    }
}

// The class style, instance and icon resource have no SDL counterpart; the class name
// becomes the X11 window class.
void sdl_register_class(const char* class_name, uint32_t, WindowCallback callback, void*, int)
{
    sdl.callback = callback;
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", class_name, 1);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    sdl.no_display = false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
        sdl.no_display = true;
        return;
    }
    // Without a display SDL falls back to a driver that shows nothing, and the run would go
    // on unseen: that is refused unless SDL_VIDEODRIVER asks for such a driver.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool unseen = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (unseen && !SDL_getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "video: no display to show the window on (DISPLAY is \"%s\"); SDL_VIDEODRIVER=%s runs "
                             "without one\n", SDL_getenv("DISPLAY") ? SDL_getenv("DISPLAY") : "", driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        sdl.no_display = true;
        return;
    }
    // Without game controllers the presentation goes on with the keys and the mouse.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "gamepad: %s\n", SDL_GetError());
}

void sdl_set_icon()
{
    static uint32_t pixels[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE];
    window_icon_pixels(pixels);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, WINDOW_ICON_SIZE, WINDOW_ICON_SIZE, 32,
                                                           WINDOW_ICON_SIZE * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon)
        return;
    SDL_SetWindowIcon(sdl.window, icon);
    SDL_FreeSurface(icon);
}

// Not resizable, so the client area keeps the size asked for. Creation sends WM_CREATE
// and the first WM_SIZE, as the platform does.
void* sdl_create_window(const char*, const char* title, uint32_t, int32_t x, int32_t y, int32_t client_width,
                        int32_t client_height, void*)
{
    // SDL would start its video again, on the first driver it finds, to make the window.
    if (sdl.no_display)
        return nullptr;
    char* utf8 = window_sdl_utf8(title);
    sdl.window = SDL_CreateWindow(utf8 ? utf8 : title, x, y, client_width, client_height, SDL_WINDOW_HIDDEN);
    SDL_free(utf8);
    if (!sdl.window) {
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
        return nullptr;
    }
    sdl_set_icon();
    sdl.callback(sdl.window, WM_CREATE, 0, 0);
    sdl.callback(sdl.window, WM_SIZE, 0, window_pack_position(client_width, client_height));
    return sdl.window;
}

void sdl_enter_fullscreen(void* window)
{
    if (window && window == sdl.window && sdl.fullscreen == SdlFullscreen::off)
        sdl_toggle_fullscreen();
}

// The usable part of the first display, where the window opens at the desktop's origin.
bool sdl_display_area(int32_t* width, int32_t* height)
{
    SDL_Rect area{};
    if (sdl.no_display || SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0)
        return false;
    *width = area.w;
    *height = area.h;
    return true;
}

void sdl_show_window(void* window, int32_t)
{
    if (window && window == sdl.window)
        SDL_ShowWindow(sdl.window);
}

// The drawing context names the back end, not the window, so a present after the
// window has gone finds no window and draws nothing.
void* sdl_get_dc(void* window) { return window ? &sdl : nullptr; }

int32_t sdl_peek_message()
{
    sdl_poll();
    return sdl.queue_count > 0;
}

int32_t sdl_get_message(WindowMessage* message)
{
    while (sdl.queue_count == 0) {
        SDL_WaitEvent(nullptr);
        sdl_poll();
    }
    *message = sdl.queue[sdl.queue_first];
    sdl.queue_first = (sdl.queue_first + 1) % SDL_QUEUE_SIZE;
    --sdl.queue_count;
    return message->message != WM_QUIT;
}

// Messages for a window that no longer exists are dropped, as the platform drops them.
void sdl_dispatch_message(const WindowMessage* message)
{
    if (message->window && message->window == sdl.window)
        sdl.callback(message->window, message->message, message->w, message->l);
}

void sdl_post_quit(int32_t exit_code)
{
    sdl_queue_push({nullptr, WM_QUIT, static_cast<uintptr_t>(exit_code), 0});
}

void sdl_screen_to_client(void* window, int32_t* x, int32_t* y)
{
    if (!window || window != sdl.window)
        return;
    const SdlInputState state = sdl_input_state();
    *x -= state.window_x;
    *y -= state.window_y;
    window_scale_to_screen(state.picture, state.area_width, state.area_height, x, y);
}

// WM_DESTROY goes out while the window and its surface still exist, so that the device
// can move the screen off the surface's pixels; nothing is offered from then on.
void sdl_destroy_window(void* window)
{
    SDL_Window* gone = sdl.window;
    sdl.window = nullptr;
    sdl.fullscreen = SdlFullscreen::off;
    sdl.callback(window, WM_DESTROY, 0, 0);
    SDL_DestroyWindow(gone);
    sdl.surface = nullptr;
    sdl.surface_stale = false;
}

// Closing destroys the window; Alt+F4 closes it, as the platform's system keys do.
intptr_t sdl_default_proc(void* window, uint32_t message, uintptr_t w, intptr_t)
{
    if (!window || window != sdl.window)
        return 0;
    if (message == WM_CLOSE || (message == WM_SYSKEYDOWN && w == VK_F4))
        sdl_destroy_window(window);
    return 0;
}

// The screen as it is into the surface at (x, y), clipped to it: one copy when the rows
// are as long as the surface's, a copy per row otherwise, and SDL's conversion for a
// surface format other than the screen's XRGB8888 (an X11 window surface of depth 24).
void sdl_copy(SDL_Surface* surface, int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* pixels)
{
    const int32_t copy_width = width < surface->w - x ? width : surface->w - x;
    const int32_t copy_height = height < surface->h - y ? height : surface->h - y;
    const size_t row_bytes = static_cast<size_t>(copy_width) * 4;
    const size_t source_pitch = static_cast<size_t>(width) * 4;
    const size_t pitch = static_cast<size_t>(surface->pitch);
    const uint32_t format = surface->format->format;
    auto* destination = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * pitch +
                        static_cast<size_t>(x) * surface->format->BytesPerPixel;
    const auto* source = reinterpret_cast<const uint8_t*>(pixels);
    if (format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888) {
        if (pitch == source_pitch && copy_width == width) {
            std::memcpy(destination, source, source_pitch * static_cast<size_t>(copy_height));
        } else {
            for (int32_t row = 0; row < copy_height; ++row)
                std::memcpy(destination + static_cast<size_t>(row) * pitch,
                            source + static_cast<size_t>(row) * source_pitch, row_bytes);
        }
    } else {
        SDL_ConvertPixels(copy_width, copy_height, SDL_PIXELFORMAT_XRGB8888, source, static_cast<int>(source_pitch),
                          format, destination, surface->pitch);
    }
}

// The screen enlarged into the picture's rectangle: our own pixel repetition into an
// XRGB8888 surface, measured faster than SDL's scaled blit (bench/device), which serves
// the other surface formats.
void sdl_enlarge(SDL_Surface* surface, const WindowPicture& picture, int32_t width, int32_t height,
                 const uint32_t* pixels)
{
    const uint32_t format = surface->format->format;
    if (format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888) {
        auto* destination = static_cast<uint8_t*>(surface->pixels) +
                            static_cast<size_t>(picture.y) * static_cast<size_t>(surface->pitch) +
                            static_cast<size_t>(picture.x) * 4;
        window_enlarge(pixels, width, height, picture.scale, destination, static_cast<size_t>(surface->pitch));
        return;
    }
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                             width * 4, SDL_PIXELFORMAT_XRGB8888);
    if (!source)
        return;
    SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
    SDL_BlitScaled(source, nullptr, surface, &target);
    SDL_FreeSurface(source);
}

// The surface itself as the screen when it is exactly one: the screen's size (so the
// picture lies at scale 1 at its corner), a format the screen's pixels are, rows of the
// screen's pitch, and no locking needed. A stale surface is offered no more.
uint32_t* sdl_screen_pixels(void* dc, int32_t width, int32_t height)
{
    SDL_Surface* surface = sdl.surface;
    if (!dc || !sdl.window || !surface || sdl.surface_stale || SDL_MUSTLOCK(surface))
        return nullptr;
    const uint32_t format = surface->format->format;
    const bool screen_format = format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888;
    if (!screen_format || surface->w != width || surface->h != height ||
        static_cast<int64_t>(surface->pitch) != static_cast<int64_t>(width) * 4)
        return nullptr;
    return static_cast<uint32_t*>(surface->pixels);
}

// A surface fetched anew is cleared once, which gives the black around a picture that
// does not fill it; each present then writes and sends the picture alone, and the whole
// surface only after a fetch or an exposure. The fetch after a size change frees the
// old surface, so pixels that still lie in it are not shown: device_present moves them
// off first. Pixels that are the surface's own are sent as they are.
void sdl_present(void* dc, int32_t width, int32_t height, const uint32_t* pixels, const void*)
{
    if (!dc || !pixels || width <= 0 || height <= 0 || !sdl.window)
        return;
    if (!sdl.surface || sdl.surface_stale) {
        if (sdl.surface && sdl.surface->pixels == pixels)
            return;
        sdl.surface = SDL_GetWindowSurface(sdl.window);
        sdl.surface_stale = false;
        if (sdl.surface)
            SDL_FillRect(sdl.surface, nullptr, 0);
        sdl.whole_update = true;
    }
    SDL_Surface* surface = sdl.surface;
    if (!surface)
        return;
    const WindowPicture picture = window_scale_picture(width, height, surface->w, surface->h);
    if (pixels != surface->pixels) {
        if (picture.scale == 1)
            sdl_copy(surface, picture.x, picture.y, width, height, pixels);
        else
            sdl_enlarge(surface, picture, width, height, pixels);
    }
    const SDL_Rect placed{picture.x, picture.y, picture.width, picture.height};
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    SDL_Rect shown{};
    SDL_IntersectRect(&placed, &whole, &shown);
    if (sdl.whole_update)
        SDL_UpdateWindowSurface(sdl.window);
    else
        SDL_UpdateWindowSurfaceRects(sdl.window, &shown, 1);
    sdl.whole_update = false;
}

// The mode of the display the window is on, else the display's current mode.
int32_t sdl_refresh_rate(void* window)
{
    if (!window || window != sdl.window)
        return 0;
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(sdl.window, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    const int display = SDL_GetWindowDisplayIndex(sdl.window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0)
        return mode.refresh_rate;
    return 0;
}

uint32_t sdl_ticks() { return SDL_GetTicks(); }

void sdl_sleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }

}  // namespace

// The empty entries take the shared defaults: a repaint needs no bracket here, and the
// paint request of update_window goes straight to the window procedure.
constexpr WindowOps window_platform_ops = {
    .register_class = sdl_register_class,
    .create_window = sdl_create_window,
    .show_window = sdl_show_window,
    .enter_fullscreen = sdl_enter_fullscreen,
    .display_area = sdl_display_area,
    .get_dc = sdl_get_dc,
    .peek_message = sdl_peek_message,
    .get_message = sdl_get_message,
    .dispatch_message = sdl_dispatch_message,
    .post_quit = sdl_post_quit,
    .screen_to_client = sdl_screen_to_client,
    .default_proc = sdl_default_proc,
    .screen_pixels = sdl_screen_pixels,
    .present = sdl_present,
    .message_box = window_sdl_message_box,
    .refresh_rate = sdl_refresh_rate,
    .ticks = sdl_ticks,
    .sleep = sdl_sleep,
};
static_assert(window_ops_complete(window_platform_ops));
