#include "app/program.h"

#include <cstdio>

#include "app/flags.h"
#include "app/frame.h"
#include "app/frame_pool.h"
#include "app/pages.h"
#include "app/reload.h"
#include "app/show.h"
#include "app/show_events.h"
#include "app/show_fit.h"
#include "core/file.h"
#include "core/log.h"
#include "core/mem.h"
#include "core/prop.h"
#include "device/device.h"
#include "device/window.h"
#include "device/window_ops.h"
#include "device/window_pace.h"
#include "image/font.h"
#include "image/image.h"
#include "image/jpeg.h"
#include "sound/music.h"
#include "sound/sound.h"

static constexpr int32_t FONT_COLUMNS = 16;
static constexpr int32_t FONT_ROWS = 16;

static void program_banner()
{
    log_write("");
    log_write("");
    log_write("Ombrel Engine 0.1");
    log_write(__DATE__);
    log_write("");
    log_write("STARTING...");
    log_write("");
    log_write("");
}

static void program_closing()
{
    log_write("");
    log_write("");
    log_write("BYE !");
    log_write("");
    log_write("");
}

void program_begin(void* instance, void* prev_instance, const char* command_line, int32_t show_command)
{
    window_ops = &window_platform_ops;
    g_device.instance = instance;
    g_device.prev_instance = prev_instance;
    g_device.command_line = command_line;
    g_device.show_command = show_command;
    log_clear();
    program_banner();
    start_up();
}

void program_end()
{
    shut_down();
    program_closing();
}

// The working folder holds one run at a time: a second run there would clear the first
// one's log and remove its marker files. A folder where no lock can be had (read-only)
// runs as before.
static constexpr const char* PROGRAM_LOCK_FILE = "run.lock";

int program_entry(void* instance, void* prev_instance, const char* command_line, int32_t show_command)
{
    if (file_lock(PROGRAM_LOCK_FILE) == FILE_LOCK_BUSY) {
        std::fprintf(stderr, "another run holds this working folder (its %s); this one ends without touching it\n",
                     PROGRAM_LOCK_FILE);
        return 1;
    }
    program_begin(instance, prev_instance, command_line, show_command);
    main_loop();
    program_end();
    // A run whose window could not be made was never seen: its exit status says so.
    return g_window.opened ? 0 : 1;
}

// A picture left out of the screen is named on standard error with the reason, and
// only there: log.txt keeps its own lines.
static void program_picture_failed(const char* path)
{
    if (g_jpeg.error == JPEG_ERROR_STOPPED)
        return;
    std::fprintf(stderr, "picture: %s: %s; drawn without it\n", path, page_load_reason());
}

// The property file, then the command line's flags, which win over it.
static void program_settings()
{
    prop_read(g_flags.config ? g_flags.config : "prop_config");
    for (int index = 0; index < PROP_COUNT; ++index)
        if (g_flags.settings[index] >= 0)
            prop_set(index, g_flags.settings[index]);
    show_set_reading(prop_get(PROP_MOTION), prop_get(PROP_CONTRAST));
    if (g_flags.data)
        g_data_folder = g_flags.data;
    sound_set_silent(g_flags.nosound);
}

// The issue's tracks as the music player takes them.
static const char* program_tracks[ISSUE_MAX_TRACKS];

void program_load_water_and_font()
{
    frame_forget();
    g_show.water1 = page_load(ISSUE_WATER_PICTURES[0], IMAGE_GREY);
    show_fit_water(g_show.water1);
    g_show.water2 = page_load(ISSUE_WATER_PICTURES[1], IMAGE_GREY);
    show_fit_water(g_show.water2);
    char path[4096];
    file_data_path(ISSUE_FONT_PICTURE, path, sizeof path);
    font_measure(path, FONT_COLUMNS, FONT_ROWS);
}

void program_play_tracks()
{
    for (int32_t i = 0; i < g_issue.track_count; ++i)
        program_tracks[i] = g_issue.tracks[i];
    music_set_tracks(program_tracks, g_issue.track_count);
    music_open_track(0);
}

void start_up()
{
    reload_take_requests();
    program_settings();
    pages_take_issue();
    device_start(g_issue.title, &g_device);
    sound_open();
    sound_start();
    g_page_load_failed = program_picture_failed;
    g_jpeg_stop = device_close_requested;
    g_show.loading = page_load(ISSUE_LOADING_PICTURE, IMAGE_RGB);
    page_show_loading();
    g_show.height_map = show_new_height_map();
    program_load_water_and_font();
    switch_page(g_issue.cover);
    motion_step();
    program_play_tracks();
}

// Every input since the last pass, oldest first, then the queue is empty again. Escape
// on the cover ends the loop at once: what came after it is not handled.
static ShowEventResult program_handle_events()
{
    ShowEventResult result = SHOW_EVENT_GO_ON;
    for (int32_t i = 0; i < g_device.event_count && result == SHOW_EVENT_GO_ON; ++i)
        result = show_handle_event(g_device.event[i]);
    g_device.event_count = 0;
    return result;
}

int32_t main_loop_pass()
{
    device_pump();
    if (program_handle_events() == SHOW_EVENT_QUIT)
        return 0;
    if (g_device.exit_flag)
        return 0;
    reload_pass();
    if (g_show.key_velocity != 0)
        g_show.velocity = g_show.key_velocity;
    // A minimised or hidden window shows nothing, so nothing is drawn; the loop still
    // pumps, keeps the music going and sleeps to each frame's deadline.
    if (window_visible()) {
        device_present_changed(&g_device, compose_frame_if_changed());
    }
    window_pace_wait();
    music_next_track();
    return 1;
}

// One pass is one frame. A device that never started has no window to pump,
// so the loop ends at once.
void main_loop()
{
    while (g_device.started && main_loop_pass()) {
    }
}

void shut_down()
{
    font_release();
    show_release_all();
    sound_close();
    frame_pool_stop();
    device_stop(&g_device);
    music_close();
}
