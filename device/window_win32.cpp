// The Windows window back end: the window class, the window, the message queue, GDI
// presentation with SetDIBitsToDevice, message boxes, GetTickCount and Sleep. The
// platform's messages go to the shared window procedure unchanged.
#include <windows.h>

#include "device/window_ops.h"

static WindowCallback win32_callback = nullptr;
static PAINTSTRUCT win32_paint;

// The window procedure the platform calls, in its calling convention; it hands every
// message to the registered callback.
static LRESULT CALLBACK win32_window_proc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (!win32_callback)
        return DefWindowProcA(window, message, w, l);
    return win32_callback(window, message, w, l);
}

static void win32_register_class(const char* class_name, uint32_t class_style, WindowCallback callback,
                                 void* instance, int icon_resource)
{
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

static void win32_show_window(void* window, int32_t show_command)
{
    ShowWindow(static_cast<HWND>(window), show_command);
}

static void win32_update_window(void* window) { UpdateWindow(static_cast<HWND>(window)); }

static void* win32_get_dc(void* window) { return GetDC(static_cast<HWND>(window)); }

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
}

static intptr_t win32_default_proc(void* window, uint32_t message, uintptr_t w, intptr_t l)
{
    return DefWindowProcA(static_cast<HWND>(window), message, w, l);
}

static void win32_begin_paint(void* window) { BeginPaint(static_cast<HWND>(window), &win32_paint); }

static void win32_end_paint(void* window) { EndPaint(static_cast<HWND>(window), &win32_paint); }

// The screen's layout is the one of a top-down 32-bit BI_RGB bitmap, so one call hands
// the whole frame over, pixel for pixel, at the client area's top-left corner.
static void win32_present(void* dc, int32_t width, int32_t height, const uint32_t* pixels, const void* bitmap_info)
{
    if (!dc)
        return;
    SetDIBitsToDevice(static_cast<HDC>(dc), 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), pixels, static_cast<const BITMAPINFO*>(bitmap_info),
                      DIB_RGB_COLORS);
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

static uint32_t win32_ticks() { return GetTickCount(); }

static void win32_sleep(uint32_t milliseconds) { Sleep(milliseconds); }

const WindowOps window_platform_ops = {
    win32_register_class, win32_create_window, win32_show_window, win32_update_window, win32_get_dc,
    win32_peek_message,   win32_get_message,   win32_dispatch_message, win32_post_quit, win32_screen_to_client,
    win32_default_proc,   win32_begin_paint,   win32_end_paint,     win32_present,   win32_message_box,
    win32_ticks,          win32_sleep,
};
