// Entry point of the presentation on platforms with a plain main().
#include <csignal>

#include "app/program.h"

// SIGINT and SIGTERM end the run as closing the window does, so shutdown runs and the
// log is closed. A second one ends the process at once, should the run not answer.
static void main_on_signal(int signal_number)
{
    device_request_close();
    std::signal(signal_number, SIG_DFL);
}

int main()
{
    std::signal(SIGINT, main_on_signal);
    std::signal(SIGTERM, main_on_signal);
    return program_entry(nullptr, nullptr, "", 1);
}
