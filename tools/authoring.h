// The front program `ombrel` runs the commands that need no content builder itself and
// hands the others (build, new, publish, preview, icon) to the authoring program, which
// links the builders: main() of tools/ombrel.cpp calls this for them, in the front only.
#pragma once

// Replaces this process with the authoring program, given `argv` unchanged, so that its
// exit status, output and signals are the command's own. The program is looked for beside
// this one (the build tree) and then where the author tools' package installs it; returns
// only when it cannot be run: 1, after one line naming the program and where it was looked
// for.
int tool_run_authoring(char** argv);
