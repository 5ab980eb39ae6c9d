/*
 * Holds the show and device records that the other parts share, and releases pictures through one
 * helper that nulls the holder, so a reload or shutdown can release a field again.
 */
#include "app/show.h"

ShowState g_show = SHOW_INITIAL;
Device g_device;

void show_release(Image*& image)
{
    if (!image)
        return;
    image_free(image);
    image = nullptr;
}

void show_release_all()
{
    show_release(g_show.background);
    show_release(g_show.water_columns);
    show_release(g_show.page);
    show_release(g_show.height_map);
    show_release(g_show.water1);
    show_release(g_show.water2);
    show_release(g_show.loading);
}

void show_set_reading(int32_t motion, int32_t contrast)
{
    if (motion >= 0)
        g_show.motion = motion != 0;
    if (contrast >= 0)
        g_show.contrast = contrast == 1;
}
