// The subcommands of the `ombrel` tool, one file each. Each takes the arguments after
// its name and returns the process exit status.
#pragma once

int tool_decode(int argc, char** argv);
int tool_shot(int argc, char** argv);
int tool_menu(int argc, char** argv);
int tool_icon(int argc, char** argv);
int tool_build(int argc, char** argv);
int tool_new(int argc, char** argv);
int tool_pack(int argc, char** argv);
int tool_publish(int argc, char** argv);

// A usage error of the command `name`: a line saying what is wrong and naming the argument
// (when there is one), then the command's usage line from the tool's table; the exit status
// for bad arguments.
int tool_refuse(const char* name, const char* problem, const char* argument = nullptr);
