#include "window_fake.h"

#include <utility>

FakeWindow g_fake;
int fake_window_handle;

namespace {

void fake_register_class(const char* class_name, uint32_t class_style, WindowCallback callback, void*,
                         int icon_resource)
{
    g_fake.class_name = class_name;
    g_fake.class_style = class_style;
    g_fake.callback = callback;
    g_fake.icon_resource = icon_resource;
}

void* fake_create_window(const char*, const char* title, uint32_t style, int32_t x, int32_t y, int32_t client_width,
                         int32_t client_height, void*)
{
    g_fake.title = title;
    g_fake.style = style;
    g_fake.x = x;
    g_fake.y = y;
    g_fake.client_width = client_width;
    g_fake.client_height = client_height;
    if (g_fake.create_fails)
        return nullptr;
    g_fake.callback(&fake_window_handle, WM_CREATE, 0, 0);
    g_fake.callback(&fake_window_handle, WM_SIZE, 0, window_pack_position(client_width, client_height));
    return &fake_window_handle;
}

void fake_show_window(void*, int32_t show_command)
{
    ++g_fake.shown;
    g_fake.show_command = show_command;
}

void fake_enter_fullscreen(void*)
{
    ++g_fake.fullscreens;
    g_fake.shown_before_fullscreen = g_fake.shown;
}

bool fake_display_area(int32_t* width, int32_t* height)
{
    if (g_fake.display_width <= 0)
        return false;
    *width = g_fake.display_width;
    *height = g_fake.display_height;
    return true;
}

void fake_update_window(void* window) { g_fake.callback(window, WM_PAINT, 0, 0); }

void* fake_get_dc(void* window) { return window ? &g_fake : nullptr; }

int32_t fake_peek_message() { return !g_fake.queue.empty(); }

int32_t fake_get_message(WindowMessage* message)
{
    *message = g_fake.queue.front();
    g_fake.queue.erase(g_fake.queue.begin());
    return message->message != WM_QUIT;
}

void fake_dispatch_message(const WindowMessage* message)
{
    if (!g_fake.destroyed)
        g_fake.callback(message->window, message->message, message->w, message->l);
}

void fake_post_quit(int32_t exit_code)
{
    ++g_fake.quits_posted;
    g_fake.quit_code = exit_code;
    g_fake.queue.push_back({nullptr, WM_QUIT, static_cast<uintptr_t>(exit_code), 0});
}

void fake_screen_to_client(void*, int32_t* x, int32_t* y)
{
    *x -= g_fake.window_left;
    *y -= g_fake.window_top;
}

intptr_t fake_default_proc(void* window, uint32_t message, uintptr_t w, intptr_t l)
{
    g_fake.defaults.push_back({window, message, w, l});
    if (message == WM_CLOSE && !g_fake.destroyed) {
        g_fake.destroyed = true;
        g_fake.callback(window, WM_DESTROY, 0, 0);
        return 0;
    }
    return g_fake.default_result;
}

void fake_begin_paint(void*) { ++g_fake.begin_paints; }
void fake_end_paint(void*) { ++g_fake.end_paints; }

uint32_t* fake_screen_pixels(void* dc, int32_t, int32_t) { return dc && !g_fake.destroyed ? g_fake.surface : nullptr; }

void fake_present(void* dc, int32_t width, int32_t height, const uint32_t* pixels, const void* bitmap_info)
{
    FakePresent present{dc, width, height, pixels, bitmap_info, {}};
    if (pixels && width > 0 && height > 0)
        present.picture.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    g_fake.presents.push_back(std::move(present));
}

bool fake_shows_screen(void* dc, int32_t width, int32_t height)
{
    const FakePresent* last = g_fake.presents.empty() ? nullptr : &g_fake.presents.back();
    return g_fake.keeps_screen && dc && !g_fake.destroyed && last && last->width == width && last->height == height;
}

void fake_message_box(const char* caption, const char* text)
{
    g_fake.message_boxes.push_back(std::string(caption) + "|" + text);
}

int32_t fake_refresh_rate(void*) { return g_fake.refresh_rate; }

uint32_t fake_ticks() { return g_fake.ticks; }

void fake_sleep(uint32_t milliseconds)
{
    g_fake.slept += milliseconds;
    g_fake.sleeps.push_back(milliseconds);
    if (g_fake.sleep_moves_ticks)
        g_fake.ticks += milliseconds + g_fake.oversleep;
}

}  // namespace

constexpr WindowOps fake_window_ops = {
    .register_class = fake_register_class,
    .create_window = fake_create_window,
    .show_window = fake_show_window,
    .enter_fullscreen = fake_enter_fullscreen,
    .display_area = fake_display_area,
    .update_window = fake_update_window,
    .get_dc = fake_get_dc,
    .peek_message = fake_peek_message,
    .get_message = fake_get_message,
    .dispatch_message = fake_dispatch_message,
    .post_quit = fake_post_quit,
    .screen_to_client = fake_screen_to_client,
    .default_proc = fake_default_proc,
    .begin_paint = fake_begin_paint,
    .end_paint = fake_end_paint,
    .screen_pixels = fake_screen_pixels,
    .present = fake_present,
    .shows_screen = fake_shows_screen,
    .message_box = fake_message_box,
    .refresh_rate = fake_refresh_rate,
    .ticks = fake_ticks,
    .sleep = fake_sleep,
};
static_assert(window_ops_complete(fake_window_ops));

constexpr WindowOps fake_window_ops_required = {
    .register_class = fake_register_class,
    .create_window = fake_create_window,
    .peek_message = fake_peek_message,
    .get_message = fake_get_message,
    .dispatch_message = fake_dispatch_message,
    .post_quit = fake_post_quit,
    .default_proc = fake_default_proc,
    .present = fake_present,
    .ticks = fake_ticks,
    .sleep = fake_sleep,
};
static_assert(window_ops_complete(fake_window_ops_required));

void fake_window_reset()
{
    g_fake = FakeWindow{};
    g_window = WindowState{};
    window_ops = &fake_window_ops;
}
