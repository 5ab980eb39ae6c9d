// ShowState: the presentation's one state record (pictures, draw-mode and menu flags,
// scroll and drag state, water phases, frame clock, the reader's motion and contrast),
// owned by the main thread for the whole run, and the release of the pictures it owns.
#pragma once
#include <cstdint>

#include "device/device.h"
#include "image/image.h"

struct ShowState {
    Image* loading = nullptr;     // IMAGE_RGB, the loading band
    Image* water1 = nullptr;      // IMAGE_GREY, 256 x 256 height picture
    Image* water2 = nullptr;      // IMAGE_GREY, 256 x 256 height picture
    Image* height_map = nullptr;  // grey work picture, screen width x screen height
    Image* background = nullptr;  // IMAGE_SCREEN, background of the current page
    Image* water_columns = nullptr;  // the water background in column-class layout
                                     // (app/frame_columns.h), made and released with it
    bool columns_every_steep_row = false;  // every steep row reads it, not only those
                                           // whose reads are scattered
    Image* page = nullptr;        // IMAGE_GREY, page picture blended over the background
    int32_t water_mode = 1;
    int32_t menu_active = 0;
    float scroll = 0;        // pixels; 0 shows the page's top, negative values lower parts
    float velocity = 0;      // pixels per second; positive raises scroll
    float key_velocity = 0;  // set by a held scroll key
    int32_t dragging = 0;
    int32_t drag_start_y = 0;
    int32_t drag_start_scroll = 0;
    float phase_a = 0;
    float phase_b = 0;
    uint32_t last_tick = 0;
    int32_t frame_number = 0;
    float frame_time = 0;  // seconds
    int32_t motion = 1;       // 0: the water and the background stand still, the page scrolls
    int32_t contrast = 0;     // 1: the page over the plain ground instead of the background
    int32_t held_switch = 0;  // the switch key held down (M, C): its auto-repeats switch nothing
};

// All fields zero or null but water_mode and motion, which start at 1.
constexpr ShowState SHOW_INITIAL = {};

extern ShowState g_show;

// The program's device record: its window, screen and events, written by device_start,
// the pump and the main loop.
extern Device g_device;

// Releases a picture made from tracked memory, pixel block first and record second,
// and clears the holder. Does nothing when the holder is already null.
void show_release(Image*& image);

// Every picture of g_show, in the order shutdown releases them.
void show_release_all();

// Sets the reading switches, from the settings (PROP_MOTION, PROP_CONTRAST) or the web
// page's preferences: motion 0 stills the water and the background, any other value lets
// them move; contrast 1 lays the plain ground, any other value the background. A negative
// value, a setting left unset, leaves its switch as it is.
void show_set_reading(int32_t motion, int32_t contrast);
