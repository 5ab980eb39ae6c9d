#include <cstdio>

#include "core/log.h"
#include "core/message_box.h"
#include "core/prop.h"
#include "device/window.h"
#include "device/window_ops.h"
#include "device/window_pace.h"
#include "device/window_scale.h"

// An unset property (-1), a size the platform cannot make, or one whose screen of 4-byte
// pixels would not fit a 32-bit byte count, keeps the size already settled.
static void window_size_property(int index, int32_t* size)
{
    const int32_t value = prop_get(index);
    if (value >= 1 && value <= WINDOW_SIZE_MAX)
        *size = value;
}

int32_t device_open(const char* title, Device* device)
{
    if (title)
        g_window.title = title;
    g_window.device = device;
    window_size_property(PROP_WIDTH, &g_window.width);
    window_size_property(PROP_HEIGHT, &g_window.height);
    key_map_init(device);
    return window_create(device->instance, device->prev_instance, device->command_line, device->show_command);
}

// The scale property, lowered to the largest scale at which the window fits the display
// when the platform tells its size; the log says so when it is lowered.
static int32_t window_scale_for_display()
{
    const int32_t asked =
        window_scale_setting(prop_get(PROP_SCALE), g_window.width, g_window.height, WINDOW_SIZE_MAX);
    int32_t area_width = 0;
    int32_t area_height = 0;
    if (!window_ops_display_area(&area_width, &area_height))
        return asked;
    const int32_t fits = window_scale_fit(g_window.width, g_window.height, area_width, area_height);
    if (fits >= asked)
        return asked;
    char line[80];
    std::snprintf(line, sizeof line, "MAIN: scale %d does not fit the display, scale %d taken", int(asked), int(fits));
    log_write(line);
    return fits;
}

// The previous instance and the command line are handed over and not used. The window
// is the screen's size times the scale, which needs the display's size once the
// platform has started; the frame rate needs the display it is on. The "fullscreen"
// property 1 turns it to full screen before it is first shown.
int32_t window_create(void* instance, void* prev_instance, const char* command_line, int32_t show_command)
{
    (void)prev_instance;
    (void)command_line;
    window_ops->register_class(WINDOW_CLASS_NAME, WINDOW_CLASS_STYLE, window_proc, instance, WINDOW_ICON_RESOURCE);
    message_box_set(window_ops->message_box);
    g_window.scale = window_scale_for_display();
    void* window = window_ops->create_window(WINDOW_CLASS_NAME, g_window.title, WINDOW_STYLE, 0, 0,
                                             g_window.width * g_window.scale, g_window.height * g_window.scale,
                                             instance);
    g_window.handle = window;
    // Without a window nothing could ever close the run: it ends as if closed at once.
    if (!window) {
        log_write("MAIN: window creation failed");
        g_window.device->exit_flag = 1;
        return 0;
    }
    g_window.opened = 1;
    g_window.frame_rate = window_pace_rate(prop_get(PROP_FPS), window_ops_refresh_rate(window));
    if (prop_get(PROP_FULLSCREEN) == 1)
        window_ops_enter_fullscreen(window);
    window_ops_show(window, show_command);
    window_ops_update(window);
    g_window.device->dc = window_ops_get_dc(window);
    return 0;
}
