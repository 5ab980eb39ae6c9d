#include <atomic>

#include "core/log.h"
#include "core/prop.h"
#include "device/window.h"
#include "device/window_ops.h"

const WindowOps* window_ops = &window_platform_ops;

static std::atomic<int32_t> close_requested{0};
static_assert(std::atomic<int32_t>::is_always_lock_free, "the close request is set from signal handlers");

// A size the platform cannot make, or whose screen of 4-byte pixels would not fit a
// 32-bit byte count, keeps the size already settled.
static void window_size_property(int index, int32_t* size)
{
    const int32_t value = prop_get(index);
    if (value != -1 && value >= 1 && value <= WINDOW_SIZE_MAX)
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

// The previous instance and the command line are handed over and not used.
int32_t window_create(void* instance, void* prev_instance, const char* command_line, int32_t show_command)
{
    (void)prev_instance;
    (void)command_line;
    window_ops->register_class(WINDOW_CLASS_NAME, WINDOW_CLASS_STYLE, window_proc, instance, WINDOW_ICON_RESOURCE);
    void* window = window_ops->create_window(WINDOW_CLASS_NAME, g_window.title, WINDOW_STYLE, 0, 0, g_window.width,
                                             g_window.height, instance);
    g_window.handle = window;
    // Without a window nothing could ever close the run: it ends as if closed at once.
    if (!window) {
        log_write("MAIN: window creation failed");
        g_window.device->exit_flag = 1;
        return 0;
    }
    window_ops->show_window(window, show_command);
    window_ops->update_window(window);
    g_window.device->dc = window_ops->get_dc(window);
    return 0;
}

void device_request_close()
{
    close_requested.store(1);
}

// A close request enters as the message the close box sends, ahead of whatever waits,
// so it takes the same road: default handling destroys the window, WM_DESTROY follows.
// A request made before the window exists waits for it.
int32_t device_pump()
{
    if (g_window.handle && close_requested.exchange(0)) {
        const WindowMessage close{g_window.handle, WM_CLOSE, 0, 0};
        window_ops->dispatch_message(&close);
    }
    while (window_ops->peek_message()) {
        WindowMessage message{};
        if (!window_ops->get_message(&message))
            return 1;
        window_ops->dispatch_message(&message);
    }
    return 0;
}
