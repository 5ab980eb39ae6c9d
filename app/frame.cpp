#include "app/frame.h"

#include <algorithm>
#include <chrono>

#include "app/frame_columns.h"
#include "app/frame_fit.h"
#include "app/frame_internal.h"
#include "app/frame_pool.h"
#include "app/show.h"
#include "device/clock.h"
#include "device/window.h"

FrameClock g_frame_clock = {clock_ticks};

int32_t frame_trunc(double value)
{
    if (!(value == value))
        return 0;
    if (value <= -2147483648.0)
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

static bool frame_picture_usable(const Image* image)
{
    return image && image->pixels && image->width > 0 && image->height > 0;
}

// A usable page is exactly the screen's width; the page switch makes it so.
static const Image* frame_usable_page()
{
    const Image* page = g_show.page;
    return frame_picture_usable(page) && page->width == g_device.screen_width ? page : nullptr;
}

const uint8_t* frame_water_pixels(const Image* water)
{
    const bool fits = frame_picture_usable(water) && water->width == WATER_SIZE && water->height == WATER_SIZE;
    return fits ? water->pixels : nullptr;
}

bool frame_view(FrameView& view)
{
    const int32_t width = g_device.screen_width;
    const int32_t height = g_device.screen_height;
    if (!g_device.screen || width <= 0 || height <= 0 || width > FRAME_MAX_WIDTH ||
        int64_t(width) * height > FRAME_MAX_PIXELS)
        return false;
    view = {};
    view.width = width;
    view.height = height;
    view.screen = g_device.screen;

    const Image* map = g_show.height_map;
    if (frame_picture_usable(map) && map->width == width && map->height == height)
        view.height_map = map->pixels;
    view.water1 = frame_water_pixels(g_show.water1);
    view.water2 = frame_water_pixels(g_show.water2);

    // Water mode reads the background as W x H pixels of stride W; the wrapping mode
    // reads W pixels of each of its rows.
    const Image* back = g_show.background;
    const bool water = g_show.water_mode == 1;
    if (frame_picture_usable(back) &&
        (water ? back->width == width && back->height >= height : back->width >= width)) {
        view.background = reinterpret_cast<const uint32_t*>(back->pixels);
        view.background_width = back->width;
        view.background_height = back->height;
        if (water && frame_columns_fit(g_show.water_columns, width, height)) {
            view.columns = reinterpret_cast<const uint32_t*>(g_show.water_columns->pixels) +
                           int64_t(FRAME_COLUMNS_MARGIN_ROWS) * g_show.water_columns->width;
            view.columns_far_entries = g_show.columns_every_steep_row ? 0 : FRAME_COLUMNS_FAR_ENTRIES;
        }
    }
    if (const Image* page = frame_usable_page()) {
        view.page = page->pixels;
        view.page_height = page->height;
    }
    return true;
}

// The scroll the background layer follows: the page's, or with motion off the page's top,
// so that the water and the background stand still however the page scrolls.
static double frame_background_scroll() { return g_show.motion ? double(g_show.scroll) : 0.0; }

// One row of the plain ground, as wide as the widest screen drawn.
static const uint32_t* frame_ground_row()
{
    static uint32_t row[FRAME_MAX_WIDTH];
    static const uint32_t* const filled = [] {
        std::fill_n(row, FRAME_MAX_WIDTH, FRAME_GROUND);
        return row;
    }();
    return filled;
}

// With the contrast switch the background is the plain ground, a wrapping background of
// one row, which every path draws with its own wrapping kernel.
static void frame_view_ground(FrameView& view)
{
    view.background = frame_ground_row();
    view.background_width = view.width;
    view.background_height = 1;
    view.columns = nullptr;
}

WaterPhases frame_water_phases()
{
    const double phase_a = g_show.phase_a;
    const double phase_b = g_show.phase_b;
    const double scroll = frame_background_scroll();
    WaterPhases phases;
    phases.ca = frame_trunc(phase_a * double(ONE_THIRD));
    phases.ra = frame_trunc(phase_b * 0.25 - scroll * 0.5);
    phases.cb = frame_trunc(phase_a);
    phases.rb = int32_t(uint32_t(frame_trunc(phase_b)) - uint32_t(frame_trunc(scroll * 0.5)));
    return phases;
}

void frame_advance_water()
{
    const double t = double(g_show.frame_time) * double(WATER_SPEED);
    g_show.phase_a = float(double(g_show.phase_a) + t);
    g_show.phase_b = float(double(g_show.phase_b) + t);
}

int32_t frame_page_first_row() { return frame_trunc(-double(g_show.scroll)); }

int32_t frame_wrap_first_row(const FrameView& view)
{
    const int32_t k = frame_trunc(frame_background_scroll());
    const int32_t r = int32_t(-int64_t(k) >> 1);
    const int32_t rows = view.background_height;
    return rows > 0 ? (r % rows + rows) % rows : 0;
}

void clamp_scroll()
{
    const Image* page = frame_usable_page();
    const int32_t page_height = page ? page->height : g_device.screen_height;
    if (g_show.scroll > 0)
        g_show.scroll = 0;
    const float lowest = float(int64_t(g_device.screen_height) - page_height);
    if (lowest > g_show.scroll)
        g_show.scroll = lowest;
}

uint32_t frame_motion_advance()
{
    if (g_show.frame_number == 0)
        g_show.last_tick = g_frame_clock.ticks();
    g_show.frame_number = int32_t(uint32_t(g_show.frame_number) + 1);
    const uint32_t now = g_frame_clock.ticks();
    const float elapsed = float(int32_t(now - g_show.last_tick));
    const float dt = float(double(elapsed) / double(clock_ticks_per_second()));
    g_show.frame_time = dt;

    const double velocity = g_show.velocity;
    g_show.scroll = float(double(g_show.scroll) + velocity * dt);
    const double f = double(dt) * double(FRICTION);
    if (g_show.velocity > 0) {
        g_show.velocity = float(velocity - f);
        if (g_show.velocity < 0)
            g_show.velocity = 0;
    } else {
        g_show.velocity = float(velocity + f);
        if (g_show.velocity > 0)
            g_show.velocity = 0;
    }
    clamp_scroll();
    return now;
}

void motion_step()
{
    frame_forget();
    const uint32_t now = frame_motion_advance();
    FrameJob job = {.kernels = &frame_kernels(), .layer = FRAME_OVERLAY};
    if (frame_view(job.view)) {
        job.page_row = frame_page_first_row();
        frame_draw(job);
    }
    g_show.last_tick = now;
}

// The frame's steps in order are the background layer, W5 and the motion step, and they
// share only these values: the phases and the background row from the scroll before
// the motion, the water advanced by the previous frame time, the page row at the scroll
// after it. So all are taken first, in that order, and the kernels then draw the
// background layer and the page: the reference one loop per step, the other paths each
// screen pixel once, in bands of rows side by side. The reader's switches choose what the
// layer shows: with contrast the plain ground in the wrapping mode; with motion off water
// that does not advance and a background at the page's top. False when there is nothing
// to draw.
static bool frame_take_job(FrameJob& job)
{
    const bool water = g_show.water_mode == 1;
    const bool plain = g_show.contrast == 1;
    job = {.kernels = &frame_kernels(), .layer = water && !plain ? FRAME_WATER : FRAME_WRAP};
    const bool drawn = frame_view(job.view);
    if (drawn && plain)
        frame_view_ground(job.view);
    job.phases = frame_water_phases();
    job.first_row = drawn ? frame_wrap_first_row(job.view) : 0;
    if (water && g_show.motion)
        frame_advance_water();
    const uint32_t now = frame_motion_advance();
    if (drawn)
        job.page_row = frame_page_first_row();
    g_show.last_tick = now;
    return drawn;
}

void compose_frame()
{
    FrameJob job;
    if (frame_take_job(job))
        frame_draw(job);
}

// The last frame compose_frame_if_changed drew, while the screen holds it, and the
// threads its next frame takes.
static FrameJob frame_last;
static bool frame_last_shown = false;
static FrameFit frame_fit;
static int32_t frame_fit_threads = 0;

void frame_forget()
{
    frame_last_shown = false;
    frame_fit_restart(frame_fit);
    frame_fit_threads = 0;
}

static bool frame_same_view(const FrameView& a, const FrameView& b)
{
    return a.width == b.width && a.height == b.height && a.screen == b.screen && a.height_map == b.height_map &&
           a.water1 == b.water1 && a.water2 == b.water2 && a.background == b.background &&
           a.background_width == b.background_width && a.background_height == b.background_height &&
           a.columns == b.columns && a.page == b.page && a.page_height == b.page_height;
}

// Each layer's pixels follow from the job alone: the water and wrapping layers write every
// row they draw from the pictures, and the page is blended over that.
static bool frame_same_job(const FrameJob& a, const FrameJob& b)
{
    return a.kernels == b.kernels && a.layer == b.layer && frame_same_view(a.view, b.view) &&
           a.phases.ca == b.phases.ca && a.phases.ra == b.phases.ra && a.phases.cb == b.phases.cb &&
           a.phases.rb == b.phases.rb && a.first_row == b.first_row && a.page_row == b.page_row;
}

bool compose_frame_if_changed()
{
    FrameJob job;
    if (!frame_take_job(job)) {
        frame_forget();
        return true;
    }
    if (frame_last_shown && frame_same_job(job, frame_last))
        return false;
    job.threads = frame_fit_threads;
    const auto start = std::chrono::steady_clock::now();
    const int32_t used = frame_draw(job);
    const std::chrono::duration<double, std::milli> drawn = std::chrono::steady_clock::now() - start;
    frame_fit_threads = frame_fit_next(frame_fit, drawn.count(), used, frame_pool_threads(), g_window.frame_rate);
    frame_last = job;
    frame_last_shown = true;
    return true;
}
