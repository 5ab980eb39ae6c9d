// Test helper run under Wine beside the program: prints what the platform says of the
// program's windows, one line.
//   window_probe        the main window, found by its class:
//                       title=<title> client=<width>x<height> origin=<x>,<y>
//                       where origin is the client area's top-left corner on the screen
//   window_probe box    the message box captioned "Harmalt Error": text=<its text>
// Exit 1 when the window does not exist.
#include <windows.h>

#include <cstdio>
#include <cstring>

static int probe_main_window()
{
    HWND window = FindWindowA("OmbrelEngine", nullptr);
    if (!window) {
        std::fprintf(stderr, "window_probe: no window of class OmbrelEngine\n");
        return 1;
    }
    char title[256] = {};
    GetWindowTextA(window, title, sizeof title);
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::printf("title=%s client=%ldx%ld origin=%ld,%ld\n", title, client.right - client.left,
                client.bottom - client.top, origin.x, origin.y);
    return 0;
}

// The box's text is the one static control with text; its icon, if any, has none.
static BOOL CALLBACK probe_static_text(HWND child, LPARAM found)
{
    char class_name[64] = {};
    GetClassNameA(child, class_name, sizeof class_name);
    char* text = reinterpret_cast<char*>(found);
    if (_stricmp(class_name, "Static") == 0 && GetWindowTextA(child, text, 256) > 0)
        return FALSE;
    text[0] = 0;
    return TRUE;
}

static int probe_box()
{
    // "#32770" is the platform's dialog class, which message boxes use.
    HWND box = FindWindowA("#32770", "Harmalt Error");
    if (!box) {
        std::fprintf(stderr, "window_probe: no box captioned Harmalt Error\n");
        return 1;
    }
    char text[256] = {};
    EnumChildWindows(box, probe_static_text, reinterpret_cast<LPARAM>(text));
    std::printf("text=%s\n", text);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "box") == 0)
        return probe_box();
    return probe_main_window();
}
