// The files the `ombrel` commands write. A command's output is written to a temporary
// file in the output's own folder and renamed into place only once every byte reached
// it, so a refused, failed or interrupted write never leaves a part of a file under the
// output's name nor touches a file already there. An output that is one of the
// command's inputs (the same file, through any name or link) is refused before anything
// is written. An output that is a device or a pipe (/dev/null, a FIFO) is written straight
// into instead: there is no file to keep or replace.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <string>

struct ToolOutput {
    std::string path;       // the name the caller asked for
    std::string temporary;  // the file written, in the same folder; empty for a device or a pipe
    FILE* file = nullptr;
};

// Ends the command on SIGINT, SIGTERM and SIGHUP with the temporary file being written
// and the memory's marker files removed; called once at the tool's start.
void tool_output_take_signals();
// Opens a temporary file beside `path` into output.file; false after a line
// "ombrel COMMAND: PATH: reason" on standard error when `path` names one of `inputs`
// (missing inputs are skipped) or no file can be made there.
bool tool_output_open(ToolOutput& output, const char* command, const char* path,
                      std::initializer_list<const char*> inputs);
// As above, with every regular file of the folder `inputs_folder` as an input.
bool tool_output_open_beside(ToolOutput& output, const char* command, const char* path, const char* inputs_folder);
// Closes the file and, when `written` and the close succeeded, renames it to its path:
// true then. Otherwise the temporary file is removed and, unless `quiet`, a line
// "ombrel COMMAND: PATH: write failed" is printed.
bool tool_output_close(ToolOutput& output, const char* command, bool written, bool quiet = false);
