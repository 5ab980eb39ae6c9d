// Entry point of the presentation on platforms with a plain main(), and its signals.
// The command line's flags come first: an answer or a bad flag ends the program there,
// before any signal is taken or any file is touched.
//
// SIGINT, SIGTERM and SIGHUP end the run as closing the window does, so shutdown runs
// and the log is closed. That way out needs the main loop to pump again, which a main
// thread blocked for good (a write that nobody reads, a display server that stopped
// answering) never does; so after the first such signal a watchdog looks at the main
// thread's processor time every MAIN_WATCHDOG_MS, and when the main thread has not run
// at all for that long, the run ends there. A further signal ends it at once, but only
// once MAIN_SIGNAL_REPEAT_MS have passed since the first: signals sent together (as
// `timeout` and scripts send them) ask once. Both ways remove the marker files first,
// then let the signal take its default action. Once shutdown has finished, neither
// acts any more: the process is on its way out with everything written.
// SIGPIPE is ignored: a write to a pipe without a reader fails instead. SIGUSR1 asks the
// run to read its data folder again (app/reload.h, for `ombrel preview`) and never ends it.
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/flags.h"
#include "app/program.h"
#include "core/mem.h"

static constexpr int MAIN_END_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
static constexpr int MAIN_WATCHDOG_MS = 400;
static constexpr int64_t MAIN_SIGNAL_REPEAT_MS = 1000;

// The first end signal received, 0 before any.
static std::atomic<int> main_end_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from signal handlers");
// When the first end signal came, in milliseconds of the monotonic clock.
static std::atomic<int64_t> main_first_signal_ms{0};
// Set once shutdown has finished.
static std::atomic<bool> main_shut_down{false};
static_assert(std::atomic<int64_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "read in signal handlers");
// Posted by the first end signal; the watchdog waits on it.
static sem_t main_watchdog_start;
static clockid_t main_thread_clock;

static int64_t main_now_ms()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Only calls a signal handler may make.
static void main_end_now(int signal_number)
{
    if (main_shut_down.load())
        return;
    mem_markers_remove();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

static void main_on_signal(int signal_number)
{
    if (main_end_signal.exchange(signal_number) != 0) {
        const int64_t first = main_first_signal_ms.load();  // 0 while the first is still being taken
        if (first != 0 && main_now_ms() - first >= MAIN_SIGNAL_REPEAT_MS)
            main_end_now(signal_number);
        return;
    }
    main_first_signal_ms.store(main_now_ms());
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

int main(int argc, char** argv)
{
    const FlagsResult flags = flags_parse(argc, argv, &g_flags);
    if (flags.outcome != FLAGS_RUN) {
        char answer[FLAGS_ANSWER_BYTES];
        const int status = flags_answer(flags, answer, sizeof answer);
        std::fputs(answer, status == 0 ? stdout : stderr);
        return status;
    }
    pthread_getcpuclockid(pthread_self(), &main_thread_clock);
    sem_init(&main_watchdog_start, 0, 0);
    std::thread(main_watchdog).detach();
    main_take_signals();
    const int status = program_entry(nullptr, nullptr, "", 1);
    main_shut_down.store(true);
    return status;
}
