#include "app/show_events.h"

#include "app/frame.h"
#include "app/frame_internal.h"
#include "app/pages.h"
#include "app/show.h"

// A switch key flips its switch on its press; the platforms repeat the last key held
// down as presses without a release, and those repeats flip nothing.
static void show_switch_key(int32_t key, int32_t& value)
{
    if (g_show.held_switch == key)
        return;
    g_show.held_switch = key;
    value = !value;
}

// Buttons and keys are compared for equality: a key with Shift or Ctrl carries their
// flags and matches none of the keys here.
static ShowEventResult show_key_down(int32_t key)
{
    switch (key) {
    case KEY_MOTION: show_switch_key(key, g_show.motion); break;
    case KEY_CONTRAST: show_switch_key(key, g_show.contrast); break;
    case KEY_ESCAPE:
        if (g_show.menu_active == 1)
            return SHOW_EVENT_QUIT;
        switch_page(g_issue.cover);
        break;
    case KEY_DOWN: g_show.key_velocity = -KEY_SPEED_LINE; break;
    case KEY_UP: g_show.key_velocity = KEY_SPEED_LINE; break;
    case KEY_PAGEDOWN: g_show.key_velocity = -KEY_SPEED_PAGE; break;
    case KEY_PAGEUP: g_show.key_velocity = KEY_SPEED_PAGE; break;
    case KEY_RIGHT: page_step(1); break;
    case KEY_LEFT: page_step(-1); break;
    default: menu_key(key); break;
    }
    return SHOW_EVENT_GO_ON;
}

// Every press stops the movement and starts a drag from the scroll before the wheel
// step; the wheel arrives as a press of its own button.
static void show_button_down(const Event& event)
{
    g_show.velocity = 0;
    g_show.key_velocity = 0;
    g_show.dragging = 1;
    g_show.drag_start_y = event.y;
    g_show.drag_start_scroll = frame_trunc(g_show.scroll);
    if (event.buttons == BUTTON_SCROLL_UP)
        g_show.scroll = float(double(g_show.scroll) + WHEEL_STEP);
    else if (event.buttons == BUTTON_SCROLL_DOWN)
        g_show.scroll = float(double(g_show.scroll) - WHEEL_STEP);
    clamp_scroll();
    if (event.buttons == BUTTON_RIGHT)
        switch_page(g_issue.cover);
}

ShowEventResult show_handle_event(const Event& event)
{
    switch (event.type) {
    case EVENT_MOUSE_MOVE:
        if (g_show.dragging == 1) {
            g_show.scroll = float(int64_t(event.y) - g_show.drag_start_y + g_show.drag_start_scroll);
            clamp_scroll();
        }
        break;
    case EVENT_BUTTON_DOWN: show_button_down(event); break;
    case EVENT_BUTTON_UP:
        g_show.dragging = 0;
        if (event.buttons == BUTTON_LEFT)
            menu_choice(event.y);
        break;
    case EVENT_KEY_UP:
        g_show.key_velocity = 0;
        if ((event.key & ~(KEY_SHIFT | KEY_CTRL)) == g_show.held_switch)
            g_show.held_switch = 0;
        break;
    case EVENT_KEY_DOWN: return show_key_down(event.key);
    default: break;
    }
    return SHOW_EVENT_GO_ON;
}
