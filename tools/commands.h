// The subcommands of the `ombrel` tool, one file each. Each takes the arguments after
// its name and returns the process exit status.
#pragma once
#include <string>

struct Issue;

int tool_decode(int argc, char** argv);
int tool_shot(int argc, char** argv);
int tool_menu(int argc, char** argv);
int tool_icon(int argc, char** argv);
int tool_build(int argc, char** argv);
int tool_new(int argc, char** argv);
int tool_pack(int argc, char** argv);
int tool_publish(int argc, char** argv);
int tool_preview(int argc, char** argv);

// A usage error of the command `name`: a line saying what is wrong and naming the argument
// (when there is one), then the command's usage line from the tool's table; the exit status
// for bad arguments.
int tool_refuse(const char* name, const char* problem, const char* argument = nullptr);

// Writes out/issue.dat, the compiled manifest of `issue` built from the sources in
// `source`, whole or not at all: false after a line "ombrel COMMAND: ..." naming the fault.
bool tool_build_manifest(const char* command, const std::string& source, const std::string& out, const Issue& issue);
