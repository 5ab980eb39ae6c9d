// Entry point of the presentation on Windows: the command line's flags as the C runtime
// splits the command line (__argc, __argv), then the GUI entry's four start values for
// the program's run. An answer or a bad flag ends the program before the run.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "app/flags.h"
#include "app/program.h"

// A program of the GUI subsystem has no console of its own: its answer goes where its
// output was sent (a file, a pipe), else to the console it was started from, else into a box.
static void winmain_answer(const char* text, int status)
{
    FILE* stream = status == 0 ? stdout : stderr;
    const DWORD handle = status == 0 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    const HANDLE output = GetStdHandle(handle);
    if (output && output != INVALID_HANDLE_VALUE) {
        std::fputs(text, stream);
        std::fflush(stream);
        return;
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS) && std::freopen("CONOUT$", "w", stream)) {
        std::fputs(text, stream);
        std::fflush(stream);
        return;
    }
    MessageBoxA(nullptr, text, "wellnote", status == 0 ? MB_OK : MB_OK | MB_ICONERROR);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev_instance, LPSTR command_line, int show_command)
{
    const FlagsResult flags = flags_parse(__argc, __argv, &g_flags);
    if (flags.outcome != FLAGS_RUN) {
        char answer[FLAGS_ANSWER_BYTES];
        const int status = flags_answer(flags, answer, sizeof answer);
        winmain_answer(answer, status);
        return status;
    }
    return program_entry(instance, prev_instance, command_line, show_command);
}
