#include <atomic>

#include "device/device.h"
#include "device/window.h"
#include "device/window_ops.h"

static std::atomic<int32_t> close_requested{0};
static_assert(std::atomic<int32_t>::is_always_lock_free, "the close request is set from signal handlers");

void device_request_close()
{
    close_requested.store(1);
}

bool device_close_requested()
{
    return close_requested.load() != 0;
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
