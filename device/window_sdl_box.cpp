// The SDL back end's message box. The line goes to standard error first, which is all a
// run without a display gets. The box itself is shown by a child process of its own group
// while the program waits for it, so that a close request (Ctrl+C, SIGTERM) made while it
// is up ends the wait within a tenth of a second: the child's group, the box with it, is
// ended and the run goes on to its shutdown. The box belongs to the program's window while
// there is one, so it is placed over it rather than in the middle of the screen; SDL's
// box talks to the display on a connection of its own, and only reads the window's record.
#include <SDL.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "core/message_box.h"
#include "device/device.h"
#include "device/window.h"
#include "device/window_sdl_box.h"

namespace {

constexpr uint32_t SDL_BOX_POLL_MS = 20;

void sdl_box_show(const char* caption, const char* text)
{
    char* caption_utf8 = window_sdl_utf8(caption);
    char* text_utf8 = window_sdl_utf8(text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption_utf8 ? caption_utf8 : caption, text_utf8 ? text_utf8 : text,
                             static_cast<SDL_Window*>(g_window.handle));
    SDL_free(text_utf8);
    SDL_free(caption_utf8);
}

// Ends the child's whole group: the child and any process the box itself started.
void sdl_box_end_group(int) { kill(0, SIGKILL); }

// The child: a process group of its own, which a signal to the child ends whole, and that
// signal when the program is gone, however it ended.
[[noreturn]] void sdl_box_child(const char* caption, const char* text)
{
    setpgid(0, 0);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal_number, sdl_box_end_group);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() == 1)
        sdl_box_end_group(SIGTERM);
    sdl_box_show(caption, text);
    _exit(0);
}

}  // namespace

char* window_sdl_utf8(const char* text)
{
    return SDL_iconv_string("UTF-8", "WINDOWS-1251", text, SDL_strlen(text) + 1);
}

void window_sdl_message_box(const char* caption, const char* text)
{
    message_box_print(caption, text);
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    const pid_t child = fork();
    if (child == 0)
        sdl_box_child(caption, text);
    if (child < 0) {
        sdl_box_show(caption, text);
        return;
    }
    setpgid(child, child);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR))
            return;
        if (device_close_requested()) {
            kill(-child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return;
        }
        SDL_Delay(SDL_BOX_POLL_MS);
    }
}
