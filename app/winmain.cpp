// Entry point of the presentation on Windows: the GUI entry hands its four start values
// to the program's run.
#include <windows.h>

#include "app/program.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev_instance, LPSTR command_line, int show_command)
{
    return program_entry(instance, prev_instance, command_line, show_command);
}
