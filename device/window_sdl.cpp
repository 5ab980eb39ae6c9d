// The SDL2 window back end: one SDL window whose events are translated into the
// Windows messages that window_proc takes, a queue that stands for the thread's message
// queue, and presentation through the window surface, copied as it is.
#include <cstdio>
#include <cstring>

#include <SDL.h>

#include "device/window_ops.h"
#include "device/window_sdl_icon.h"
#include "device/window_sdl_input.h"

namespace {

// The queue takes one message from a poll and what its dispatch posts (the quit
// message), so it never fills; a message that found it full would be dropped.
constexpr int SDL_QUEUE_SIZE = 16;

struct SdlBackend {
    WindowCallback callback = nullptr;
    SDL_Window* window = nullptr;     // null once destroyed
    SDL_Surface* surface = nullptr;   // the window surface; fetched again after a size change
    WindowMessage queue[SDL_QUEUE_SIZE] = {};
    int queue_first = 0;
    int queue_count = 0;
};

SdlBackend sdl;

void sdl_queue_push(const WindowMessage& message)
{
    if (sdl.queue_count == SDL_QUEUE_SIZE)
        return;
    sdl.queue[(sdl.queue_first + sdl.queue_count) % SDL_QUEUE_SIZE] = message;
    ++sdl.queue_count;
}

// 8-bit Windows-1251 text as SDL's UTF-8; null when it cannot be converted. SDL_free it.
char* sdl_utf8(const char* text)
{
    return SDL_iconv_string("UTF-8", "WINDOWS-1251", text, SDL_strlen(text) + 1);
}

SdlInputState sdl_input_state()
{
    SdlInputState state{sdl.window, 0, 0, SDL_GetModState(), SDL_GetMouseState(nullptr, nullptr)};
    if (sdl.window)
        SDL_GetWindowPosition(sdl.window, &state.window_x, &state.window_y);
    return state;
}

// Moves SDL events into the queue until one message waits or SDL has none left.
void sdl_poll()
{
    SDL_Event event;
    while (sdl.queue_count == 0 && SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            sdl.surface = nullptr;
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
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
}

void sdl_set_icon()
{
    static uint32_t pixels[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE];
    window_sdl_icon_pixels(pixels);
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
    char* utf8 = sdl_utf8(title);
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

void sdl_show_window(void* window, int32_t)
{
    if (window && window == sdl.window)
        SDL_ShowWindow(sdl.window);
}

void sdl_update_window(void* window)
{
    if (window && window == sdl.window)
        sdl.callback(window, WM_PAINT, 0, 0);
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
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(sdl.window, &left, &top);
    *x -= left;
    *y -= top;
}

void sdl_destroy_window(void* window)
{
    SDL_DestroyWindow(sdl.window);
    sdl.window = nullptr;
    sdl.surface = nullptr;
    sdl.callback(window, WM_DESTROY, 0, 0);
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

void sdl_paint(void*) {}

// The screen already has the XRGB8888 layout of an X11 window surface of depth 24: one
// copy when the rows are as long as the surface's, a copy per row otherwise, and SDL's
// conversion for any other surface format.
void sdl_present(void* dc, int32_t width, int32_t height, const uint32_t* pixels, const void*)
{
    if (!dc || !pixels || width <= 0 || height <= 0 || !sdl.window)
        return;
    if (!sdl.surface)
        sdl.surface = SDL_GetWindowSurface(sdl.window);
    SDL_Surface* surface = sdl.surface;
    if (!surface)
        return;
    const int32_t copy_width = width < surface->w ? width : surface->w;
    const int32_t copy_height = height < surface->h ? height : surface->h;
    const size_t row_bytes = static_cast<size_t>(copy_width) * 4;
    const size_t source_pitch = static_cast<size_t>(width) * 4;
    const uint32_t format = surface->format->format;
    auto* destination = static_cast<uint8_t*>(surface->pixels);
    const auto* source = reinterpret_cast<const uint8_t*>(pixels);
    if (format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888) {
        if (static_cast<size_t>(surface->pitch) == source_pitch && copy_width == width) {
            std::memcpy(destination, source, source_pitch * static_cast<size_t>(copy_height));
        } else {
            for (int32_t row = 0; row < copy_height; ++row)
                std::memcpy(destination + static_cast<size_t>(row) * static_cast<size_t>(surface->pitch),
                            source + static_cast<size_t>(row) * source_pitch, row_bytes);
        }
    } else {
        SDL_ConvertPixels(copy_width, copy_height, SDL_PIXELFORMAT_XRGB8888, source, static_cast<int>(source_pitch),
                          format, destination, surface->pitch);
    }
    SDL_UpdateWindowSurface(sdl.window);
}

// The line also goes to standard error, where it is seen when no box can be shown.
void sdl_message_box(const char* caption, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    char* caption_utf8 = sdl_utf8(caption);
    char* text_utf8 = sdl_utf8(text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption_utf8 ? caption_utf8 : caption,
                             text_utf8 ? text_utf8 : text, nullptr);
    SDL_free(text_utf8);
    SDL_free(caption_utf8);
}

uint32_t sdl_ticks() { return SDL_GetTicks(); }

void sdl_sleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }

}  // namespace

const WindowOps window_platform_ops = {
    sdl_register_class, sdl_create_window, sdl_show_window,   sdl_update_window,  sdl_get_dc,
    sdl_peek_message,   sdl_get_message,   sdl_dispatch_message, sdl_post_quit,   sdl_screen_to_client,
    sdl_default_proc,   sdl_paint,         sdl_paint,         sdl_present,        sdl_message_box,
    sdl_ticks,          sdl_sleep,
};
