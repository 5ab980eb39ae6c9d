// Entry point of the presentation on platforms with a plain main(), and its signals.
//
// SIGINT, SIGTERM and SIGHUP end the run as closing the window does, so shutdown runs
// and the log is closed. That way out needs the main loop to pump again, which a main
// thread blocked for good (a write that nobody reads, a display server that stopped
// answering) never does; so after the first such signal a watchdog looks at the main
// thread's processor time every MAIN_WATCHDOG_MS, and when the main thread has not run
// at all for that long, the run ends there. A second such signal ends it at once. Both
// remove the marker files first, then let the signal take its default action.
// SIGPIPE is ignored: a write to a pipe without a reader fails instead.
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/program.h"
#include "core/mem.h"

static constexpr int MAIN_END_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
static constexpr int MAIN_WATCHDOG_MS = 400;

// The first end signal received, 0 before any.
static std::atomic<int> main_end_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from signal handlers");
// Posted by the first end signal; the watchdog waits on it.
static sem_t main_watchdog_start;
static clockid_t main_thread_clock;

// Only calls a signal handler may make.
static void main_end_now(int signal_number)
{
    mem_markers_remove();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

static void main_on_signal(int signal_number)
{
    if (main_end_signal.exchange(signal_number) != 0)
        return main_end_now(signal_number);
    device_request_close();
    sem_post(&main_watchdog_start);
}

static bool main_same_time(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

static void main_watchdog()
{
    while (sem_wait(&main_watchdog_start) != 0) {
    }
    timespec before{};
    clock_gettime(main_thread_clock, &before);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(MAIN_WATCHDOG_MS));
        timespec now{};
        clock_gettime(main_thread_clock, &now);
        if (main_same_time(before, now))
            main_end_now(main_end_signal.load());
        before = now;
    }
}

// The end signals' handler masks all of them, so that one handler never runs inside another.
static void main_take_signals()
{
    struct sigaction action{};
    action.sa_handler = main_on_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal_number : MAIN_END_SIGNALS)
        sigaddset(&action.sa_mask, signal_number);
    for (int signal_number : MAIN_END_SIGNALS)
        sigaction(signal_number, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

int main()
{
    pthread_getcpuclockid(pthread_self(), &main_thread_clock);
    sem_init(&main_watchdog_start, 0, 0);
    std::thread(main_watchdog).detach();
    main_take_signals();
    return program_entry(nullptr, nullptr, "", 1);
}
