// Geometry of the enlarged window, shared by the window back ends: the scale the
// property asks for, the largest whole scale at which the screen fits an area, the
// rectangle where the enlarged screen lies centred in the client area, and a client
// position mapped back to the screen pixel under it. Integer arithmetic only.
#pragma once
#include <cstdint>

// The "scale" property: each screen pixel shown as scale × scale window pixels.
constexpr int32_t WINDOW_SCALE_DEFAULT = 1;
constexpr int32_t WINDOW_SCALE_MAX = 8;

// The enlarged screen in the client area, in client pixels. x and y are never negative:
// a client area smaller than the screen shows the screen's top-left part.
struct WindowPicture {
    int32_t x;
    int32_t y;
    int32_t width;   // screen width × scale
    int32_t height;  // screen height × scale
    int32_t scale;
};

// The scale of a screen of width × height pixels: the property when it is 1 to 8 (any
// other value, -1 for unset included, gives 1), lowered to the largest scale whose
// window stays within size_max × size_max.
int32_t window_scale_setting(int32_t property, int32_t width, int32_t height, int32_t size_max);

// The largest scale s ≥ 1 with s × width ≤ area_width and s × height ≤ area_height; 1
// when the area is smaller than the screen itself.
int32_t window_scale_fit(int32_t width, int32_t height, int32_t area_width, int32_t area_height);

// The screen of width × height pixels at the largest scale that fits the client area of
// area_width × area_height, centred in it.
WindowPicture window_scale_picture(int32_t width, int32_t height, int32_t area_width, int32_t area_height);

// A client position (*x, *y) as the screen position under it. Inside the client area
// of area_width × area_height, a position beside the picture is pulled onto its nearest
// edge pixel; outside the client area it is scaled down as it is, so that it stays
// outside the screen and the event rules drop it as they drop it unscaled.
void window_scale_to_screen(const WindowPicture& picture, int32_t area_width, int32_t area_height, int32_t* x,
                            int32_t* y);
