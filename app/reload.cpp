#include "app/reload.h"

#include <signal.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "app/frame.h"
#include "app/pages.h"
#include "app/program.h"
#include "app/show.h"
#include "core/file.h"
#include "image/font.h"

#if defined(SIGUSR1) && !defined(__EMSCRIPTEN__)

// Set by the signal handler, taken by the main loop.
static std::atomic<int32_t> reload_asked{0};
// The page the last request asked for, -1 to stay on the page shown.
static std::atomic<int32_t> reload_page_asked{-1};
static_assert(std::atomic<int32_t>::is_always_lock_free, "set from a signal handler");
// When the tracks were last handed to the player: a track file written since then is new.
static timespec reload_tracks_since;

static void reload_on_signal(int, siginfo_t* info, void*)
{
    if (info && info->si_code == SI_QUEUE && info->si_value.sival_int > 0)
        reload_page_asked.store(info->si_value.sival_int - 1);
    reload_asked.store(1);
}

void reload_take_requests()
{
    clock_gettime(CLOCK_REALTIME, &reload_tracks_since);
    struct sigaction action{};
    action.sa_sigaction = reload_on_signal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGUSR1);
    pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
}

static bool reload_newer(const timespec& a, const timespec& b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Whether the tracks of g_issue differ from `before`'s or one of their files was
// written since they were handed over.
static bool reload_tracks_changed(const Issue& before)
{
    bool changed = before.track_count != g_issue.track_count;
    for (int32_t i = 0; i < g_issue.track_count && !changed; ++i) {
        char path[4096];
        file_data_path(g_issue.tracks[i], path, sizeof path);
        struct stat info{};
        changed = std::strcmp(before.tracks[i], g_issue.tracks[i]) != 0 ||
                  (stat(path, &info) == 0 && reload_newer(info.st_mtim, reload_tracks_since));
    }
    return changed;
}

void reload_pass()
{
    if (reload_asked.exchange(0) == 0)
        return;
    const int32_t page_asked = reload_page_asked.exchange(-1);
    const Issue before = g_issue;
    pages_take_issue();

    show_release(g_show.loading);
    g_show.loading = page_load(ISSUE_LOADING_PICTURE, IMAGE_RGB);
    show_release(g_show.water1);
    show_release(g_show.water2);
    font_release();
    program_load_water_and_font();

    const int32_t shown = page_shown();
    if (page_asked >= 0 && page_asked < g_issue.page_count) {
        switch_page(page_asked);
    } else if (shown < 0 || shown >= g_issue.page_count) {
        switch_page(g_issue.cover);
    } else {
        page_load_pictures(shown);
        clamp_scroll();
    }
    if (reload_tracks_changed(before)) {
        clock_gettime(CLOCK_REALTIME, &reload_tracks_since);
        program_play_tracks();
    }
}

#else

void reload_take_requests() {}
void reload_pass() {}

#endif
