#include "device/window_ops.h"

const WindowOps* window_ops = nullptr;

void window_ops_show(void* window, int32_t show_command)
{
    if (window_ops->show_window)
        window_ops->show_window(window, show_command);
}

void window_ops_enter_fullscreen(void* window)
{
    if (window_ops->enter_fullscreen)
        window_ops->enter_fullscreen(window);
}

bool window_ops_display_area(int32_t* width, int32_t* height)
{
    return window_ops->display_area && window_ops->display_area(width, height);
}

void window_ops_update(void* window)
{
    if (window_ops->update_window)
        window_ops->update_window(window);
    else
        window_proc(window, WM_PAINT, 0, 0);
}

void* window_ops_get_dc(void* window)
{
    return window_ops->get_dc ? window_ops->get_dc(window) : window;
}

void window_ops_screen_to_client(void* window, int32_t* x, int32_t* y)
{
    if (window_ops->screen_to_client)
        window_ops->screen_to_client(window, x, y);
}

void window_ops_begin_paint(void* window)
{
    if (window_ops->begin_paint)
        window_ops->begin_paint(window);
}

void window_ops_end_paint(void* window)
{
    if (window_ops->end_paint)
        window_ops->end_paint(window);
}

int32_t window_ops_refresh_rate(void* window)
{
    const int32_t rate = window_ops->refresh_rate ? window_ops->refresh_rate(window) : 0;
    return rate > 0 ? rate : WINDOW_REFRESH_DEFAULT;
}

uint32_t* window_ops_screen_pixels(void* dc, int32_t width, int32_t height)
{
    return window_ops->screen_pixels ? window_ops->screen_pixels(dc, width, height) : nullptr;
}
