// Test helper run under Wine beside the program: finds the program's window by its class
// and prints what the platform says of it, one line:
//   title=<title> client=<width>x<height> origin=<x>,<y>
// where origin is the client area's top-left corner on the screen. Exit 1 when no such
// window exists.
#include <windows.h>

#include <cstdio>

int main()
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
