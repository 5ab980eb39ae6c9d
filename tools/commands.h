// The subcommands of the `ombrel` tool, one file each. Each takes the arguments after
// its name and returns the process exit status.
#pragma once

int tool_decode(int argc, char** argv);
int tool_shot(int argc, char** argv);
int tool_menu(int argc, char** argv);
int tool_icon(int argc, char** argv);
