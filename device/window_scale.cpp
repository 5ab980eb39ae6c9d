#include "device/window_scale.h"

int32_t window_scale_setting(int32_t property, int32_t width, int32_t height, int32_t size_max)
{
    const int32_t asked = property >= 1 && property <= WINDOW_SCALE_MAX ? property : WINDOW_SCALE_DEFAULT;
    const int32_t largest = window_scale_fit(width, height, size_max, size_max);
    return asked < largest ? asked : largest;
}

int32_t window_scale_fit(int32_t width, int32_t height, int32_t area_width, int32_t area_height)
{
    if (width <= 0 || height <= 0)
        return 1;
    const int32_t across = area_width / width;
    const int32_t down = area_height / height;
    const int32_t scale = across < down ? across : down;
    return scale > 1 ? scale : 1;
}

WindowPicture window_scale_picture(int32_t width, int32_t height, int32_t area_width, int32_t area_height)
{
    const int32_t scale = window_scale_fit(width, height, area_width, area_height);
    WindowPicture picture{0, 0, width * scale, height * scale, scale};
    if (area_width > picture.width)
        picture.x = (area_width - picture.width) / 2;
    if (area_height > picture.height)
        picture.y = (area_height - picture.height) / 2;
    return picture;
}

// One axis: the offset from the picture's edge in screen pixels, rounded toward minus
// infinity so that a position just left of the picture stays left of it.
static int32_t window_scale_axis(int32_t position, int32_t origin, int32_t extent, int32_t scale, int32_t area)
{
    const int32_t offset = position - origin;
    const int32_t screen = offset >= 0 ? offset / scale : -((-offset + scale - 1) / scale);
    if (position < 0 || position >= area)
        return screen;
    const int32_t last = extent / scale - 1;
    return screen < 0 ? 0 : screen > last ? last : screen;
}

void window_scale_to_screen(const WindowPicture& picture, int32_t area_width, int32_t area_height, int32_t* x,
                            int32_t* y)
{
    *x = window_scale_axis(*x, picture.x, picture.width, picture.scale, area_width);
    *y = window_scale_axis(*y, picture.y, picture.height, picture.scale, area_height);
}
