// The Windows window back end: the window class, the window, the message queue, GDI
// presentation with SetDIBitsToDevice (StretchDIBits when enlarged), full screen on F11
// and Alt+Enter, message boxes, the refresh rate, a millisecond timer and Sleep. The
// platform's messages go to the shared window procedure unchanged but for pointer
// positions, which are mapped back to screen pixels first.
#include <windows.h>

#include "device/window_ops.h"
#include "device/window_scale.h"

static WindowCallback win32_callback = nullptr;
static PAINTSTRUCT win32_paint;

// The windowed style and placement kept while the window covers the display.
struct Win32Fullscreen {
    bool active = false;
    LONG style = 0;
    WINDOWPLACEMENT placement{};
    WPARAM key = 0;  // the full-screen key held down, whose release is ours too
};
static Win32Fullscreen win32_fullscreen;

// Where a screen of width × height lies in the window's client area now.
static WindowPicture win32_picture(HWND window, int32_t width, int32_t height, int32_t* area_width,
                                   int32_t* area_height)
{
    RECT client{};
    GetClientRect(window, &client);
    *area_width = client.right - client.left;
    *area_height = client.bottom - client.top;
    return window_scale_picture(width, height, *area_width, *area_height);
}

static void win32_to_screen(HWND window, int32_t* x, int32_t* y)
{
    int32_t area_width = 0;
    int32_t area_height = 0;
    const WindowPicture picture = win32_picture(window, g_window.width, g_window.height, &area_width, &area_height);
    window_scale_to_screen(picture, area_width, area_height, x, y);
}

// The pointer messages that carry a client position (the wheels carry a desktop one).
static bool win32_client_position_message(UINT message)
{
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL &&
           message != WM_MOUSEHWHEEL;
}

// Full screen is a borderless window over the whole monitor; leaving restores the
// style and placement it had.
static void win32_toggle_fullscreen(HWND window)
{
    if (!win32_fullscreen.active) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        win32_fullscreen.placement.length = sizeof win32_fullscreen.placement;
        if (!GetWindowPlacement(window, &win32_fullscreen.placement) ||
            !GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
            return;
        win32_fullscreen.style = GetWindowLongA(window, GWL_STYLE);
        win32_fullscreen.active = true;
        SetWindowLongA(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        const RECT& area = monitor.rcMonitor;
        SetWindowPos(window, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
    } else {
        win32_fullscreen.active = false;
        SetWindowLongA(window, GWL_STYLE, win32_fullscreen.style);
        SetWindowPlacement(window, &win32_fullscreen.placement);
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
    }
    InvalidateRect(window, nullptr, TRUE);
}

// F11 and Alt+Enter toggle on the press, auto-repeats aside, and stay here: true for
// them, for the release of the key that toggled (whatever modifiers are held by then)
// and for the Enter character that Alt+Enter leaves behind, whose default handling
// would beep.
static bool win32_fullscreen_key(HWND window, UINT message, WPARAM w, LPARAM l)
{
    const bool release = message == WM_KEYUP || message == WM_SYSKEYUP;
    if (release && win32_fullscreen.key != 0 && w == win32_fullscreen.key) {
        win32_fullscreen.key = 0;
        return true;
    }
    if ((message == WM_KEYDOWN && w == VK_F11) || (message == WM_SYSKEYDOWN && w == VK_RETURN)) {
        if ((l & (1 << 30)) == 0) {
            win32_fullscreen.key = w;
            win32_toggle_fullscreen(window);
        }
        return true;
    }
    return (message == WM_KEYUP && w == VK_F11) || (message == WM_SYSCHAR && w == '\r');
}

// The window procedure the platform calls, in its calling convention; it hands every
// message to the registered callback.
static LRESULT CALLBACK win32_window_proc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (!win32_callback)
        return DefWindowProcA(window, message, w, l);
    if (win32_fullscreen_key(window, message, w, l))
        return 0;
    if (win32_client_position_message(message)) {
        int32_t x = static_cast<int16_t>(LOWORD(l));
        int32_t y = static_cast<int16_t>(HIWORD(l));
        win32_to_screen(window, &x, &y);
        l = window_pack_position(x, y);
    }
    return win32_callback(window, message, w, l);
}

// The timer resolution goes to 1 ms for the run, so that the frame pacing's sleeps end
// on time and its tick counter counts single milliseconds.
static void win32_register_class(const char* class_name, uint32_t class_style, WindowCallback callback,
                                 void* instance, int icon_resource)
{
    timeBeginPeriod(1);
    win32_callback = callback;
    WNDCLASSA window_class{};
    window_class.style = class_style;
    window_class.lpfnWndProc = win32_window_proc;
    window_class.hInstance = static_cast<HINSTANCE>(instance);
    window_class.hIcon = LoadIconA(static_cast<HINSTANCE>(instance), MAKEINTRESOURCEA(icon_resource));
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = class_name;
    RegisterClassA(&window_class);
}

// The outer size is the client size grown by the frame of a captioned window without a
// menu, which is the frame a top-level window of this style gets.
static void* win32_create_window(const char* class_name, const char* title, uint32_t style, int32_t x, int32_t y,
                                 int32_t client_width, int32_t client_height, void* instance)
{
    RECT outer{0, 0, client_width, client_height};
    AdjustWindowRect(&outer, WS_CAPTION, FALSE);
    return CreateWindowExA(0, class_name, title, style, x, y, outer.right - outer.left, outer.bottom - outer.top,
                           nullptr, nullptr, static_cast<HINSTANCE>(instance), nullptr);
}

// The window is not shown yet: the style and placement to come back to are those of the
// shown window it is about to be.
static void win32_enter_fullscreen(void* window)
{
    if (win32_fullscreen.active)
        return;
    win32_toggle_fullscreen(static_cast<HWND>(window));
    win32_fullscreen.style |= WS_VISIBLE;
    win32_fullscreen.placement.showCmd = SW_SHOWNORMAL;
}

// The work area (the desktop less the task bar) of the monitor at the desktop's origin,
// where the window opens.
static bool win32_display_area(int32_t* width, int32_t* height)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return false;
    *width = monitor.rcWork.right - monitor.rcWork.left;
    *height = monitor.rcWork.bottom - monitor.rcWork.top;
    return *width > 0 && *height > 0;
}

static void win32_show_window(void* window, int32_t show_command)
{
    ShowWindow(static_cast<HWND>(window), show_command);
}

static void win32_update_window(void* window) { UpdateWindow(static_cast<HWND>(window)); }

// The window's own context (CS_OWNDC) keeps the stretch mode set here: whole pixels,
// no blending.
static void* win32_get_dc(void* window)
{
    HDC dc = GetDC(static_cast<HWND>(window));
    if (dc)
        SetStretchBltMode(dc, COLORONCOLOR);
    return dc;
}

static int32_t win32_peek_message()
{
    MSG message;
    return PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) ? 1 : 0;
}

// GetMessageA gives -1 only for a bad window or filter, which a null filter never is;
// such a message is handed on empty, which no window receives.
static int32_t win32_get_message(WindowMessage* message)
{
    MSG taken{};
    const BOOL result = GetMessageA(&taken, nullptr, 0, 0);
    if (result == 0)
        return 0;
    if (result < 0)
        taken = MSG{};
    message->window = taken.hwnd;
    message->message = taken.message;
    message->w = taken.wParam;
    message->l = taken.lParam;
    return 1;
}

// The time and pointer position of the message just taken travel with it, as the
// platform's own dispatch would see them.
static void win32_dispatch_message(const WindowMessage* message)
{
    MSG dispatched{};
    dispatched.hwnd = static_cast<HWND>(message->window);
    dispatched.message = message->message;
    dispatched.wParam = message->w;
    dispatched.lParam = message->l;
    dispatched.time = static_cast<DWORD>(GetMessageTime());
    const DWORD position = GetMessagePos();
    dispatched.pt.x = static_cast<SHORT>(LOWORD(position));
    dispatched.pt.y = static_cast<SHORT>(HIWORD(position));
    TranslateMessage(&dispatched);
    DispatchMessageA(&dispatched);
}

static void win32_post_quit(int32_t exit_code) { PostQuitMessage(exit_code); }

static void win32_screen_to_client(void* window, int32_t* x, int32_t* y)
{
    POINT point{*x, *y};
    ScreenToClient(static_cast<HWND>(window), &point);
    *x = point.x;
    *y = point.y;
    win32_to_screen(static_cast<HWND>(window), x, y);
}

static intptr_t win32_default_proc(void* window, uint32_t message, uintptr_t w, intptr_t l)
{
    return DefWindowProcA(static_cast<HWND>(window), message, w, l);
}

static void win32_begin_paint(void* window) { BeginPaint(static_cast<HWND>(window), &win32_paint); }

static void win32_end_paint(void* window) { EndPaint(static_cast<HWND>(window), &win32_paint); }

// Black around the picture, the four bands of the client area that it leaves.
static void win32_fill_around(HDC dc, const WindowPicture& picture, int32_t area_width, int32_t area_height)
{
    const int32_t right = picture.x + picture.width;
    const int32_t bottom = picture.y + picture.height;
    PatBlt(dc, 0, 0, area_width, picture.y, BLACKNESS);
    PatBlt(dc, 0, bottom, area_width, area_height - bottom, BLACKNESS);
    PatBlt(dc, 0, picture.y, picture.x, picture.height, BLACKNESS);
    PatBlt(dc, right, picture.y, area_width - right, picture.height, BLACKNESS);
}

// The screen's layout is the one of a top-down 32-bit BI_RGB bitmap, so one call hands
// the whole frame over: pixel for pixel at the client area's top-left corner when the
// client area has the screen's size, else stretched by a whole scale, centred on black.
static void win32_present(void* dc, int32_t width, int32_t height, const uint32_t* pixels, const void* bitmap_info)
{
    if (!dc)
        return;
    HDC context = static_cast<HDC>(dc);
    int32_t area_width = 0;
    int32_t area_height = 0;
    HWND window = WindowFromDC(context);
    const WindowPicture picture = window ? win32_picture(window, width, height, &area_width, &area_height)
                                         : WindowPicture{0, 0, width, height, 1};
    const auto* info = static_cast<const BITMAPINFO*>(bitmap_info);
    if (picture.scale == 1 && picture.x == 0 && picture.y == 0) {
        SetDIBitsToDevice(context, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                          static_cast<UINT>(height), pixels, info, DIB_RGB_COLORS);
        return;
    }
    win32_fill_around(context, picture, area_width, area_height);
    StretchDIBits(context, picture.x, picture.y, picture.width, picture.height, 0, 0, width, height, pixels, info,
                  DIB_RGB_COLORS, SRCCOPY);
}

// Boxes belong to the window in front, which is ours while the program runs, else to the
// desktop.
static void win32_message_box(const char* caption, const char* text)
{
    HWND owner = GetForegroundWindow();
    if (!owner)
        owner = GetDesktopWindow();
    MessageBoxA(owner, text, caption, MB_OK);
}

// VREFRESH gives 0 or 1 for the hardware's default rate, which it does not name.
static int32_t win32_refresh_rate(void* window)
{
    HDC dc = GetDC(static_cast<HWND>(window));
    if (!dc)
        return 0;
    const int rate = GetDeviceCaps(dc, VREFRESH);
    ReleaseDC(static_cast<HWND>(window), dc);
    return rate > 1 ? rate : 0;
}

// The multimedia timer counts single milliseconds at the resolution set at start;
// GetTickCount would step by the system tick of about 16 ms.
static uint32_t win32_ticks() { return timeGetTime(); }

static void win32_sleep(uint32_t milliseconds) { Sleep(milliseconds); }

constexpr WindowOps window_platform_ops = {
    .register_class = win32_register_class,
    .create_window = win32_create_window,
    .show_window = win32_show_window,
    .enter_fullscreen = win32_enter_fullscreen,
    .display_area = win32_display_area,
    .update_window = win32_update_window,
    .get_dc = win32_get_dc,
    .peek_message = win32_peek_message,
    .get_message = win32_get_message,
    .dispatch_message = win32_dispatch_message,
    .post_quit = win32_post_quit,
    .screen_to_client = win32_screen_to_client,
    .default_proc = win32_default_proc,
    .begin_paint = win32_begin_paint,
    .end_paint = win32_end_paint,
    .present = win32_present,
    .message_box = win32_message_box,
    .refresh_rate = win32_refresh_rate,
    .ticks = win32_ticks,
    .sleep = win32_sleep,
};
static_assert(window_ops_complete(window_platform_ops));
