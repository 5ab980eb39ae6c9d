#include "device/window.h"

WindowState g_window;

bool window_visible() { return !g_window.minimised && !g_window.hidden; }
