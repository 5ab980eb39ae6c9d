// `ombrel`: the engine's command-line tool for authors and tests. The first argument
// names a subcommand from the table; the rest go to it. The tool is two programs built
// from this file: the front `ombrel` (OMBREL_TOOL_FRONT 1), which starts fast because it
// links no content builder and runs decode, shot, menu and pack itself, and the
// authoring program (OMBREL_TOOL_FRONT 0), which links the builders and runs every
// command; the front hands it the commands marked TOOL_AUTHORING (tools/authoring.h).
#include <cstdio>
#include <cstring>

#include "tools/authoring.h"
#include "tools/commands.h"
#include "tools/output.h"

// An authoring command's function, which only the authoring program links; in the front
// the entry has none and the command is handed over.
#if OMBREL_TOOL_FRONT
#define TOOL_AUTHORING(run) nullptr
#else
#define TOOL_AUTHORING(run) run
#endif

struct ToolCommand {
    const char* name;
    const char* usage;
    int (*run)(int argc, char** argv);  // null: run by the authoring program
};

static constexpr ToolCommand tool_commands[] = {
    {"decode", "decode [--reference] IN.jpg OUT", tool_decode},
    {"shot",
     "shot --data DIR --page N [--scroll S] [--phase-a A] [--phase-b B] [--size WxH] [--motion 0|1] "
     "[--contrast 0|1] OUT.ppm",
     tool_shot},
    {"menu", "menu [--data DIR]", tool_menu},
    {"icon", "icon OUT.ico | icon --png SIZE OUT.png", TOOL_AUTHORING(tool_icon)},
    {"new", "new DIR", TOOL_AUTHORING(tool_new)},
    {"build", "build [--depfile FILE] [--edition FILE] SRC OUT", TOOL_AUTHORING(tool_build)},
    {"pack", "pack DATA SITE", tool_pack},
    {"publish", "publish [--web DIR] [--program FILE] SRC OUT", TOOL_AUTHORING(tool_publish)},
    {"preview", "preview [--page N] [--out DIR] SRC", TOOL_AUTHORING(tool_preview)},
};

int tool_refuse(const char* name, const char* problem, const char* argument)
{
    if (argument)
        std::fprintf(stderr, "ombrel %s: %s '%s'\n", name, problem, argument);
    else
        std::fprintf(stderr, "ombrel %s: %s\n", name, problem);
    for (const ToolCommand& command : tool_commands)
        if (std::strcmp(command.name, name) == 0)
            std::fprintf(stderr, "usage: ombrel %s\n", command.usage);
    return 2;
}

static int tool_usage()
{
    std::fprintf(stderr, "usage:\n");
    for (const ToolCommand& command : tool_commands)
        std::fprintf(stderr, "  ombrel %s\n", command.usage);
    return 2;
}

int main(int argc, char** argv)
{
    tool_output_take_signals();
    if (argc < 2) {
        std::fprintf(stderr, "ombrel: no command given\n");
        return tool_usage();
    }
    for (const ToolCommand& command : tool_commands)
        if (std::strcmp(argv[1], command.name) == 0)
            return command.run ? command.run(argc - 2, argv + 2) : tool_run_authoring(argv);
    std::fprintf(stderr, "ombrel: unknown command '%s'\n", argv[1]);
    return tool_usage();
}
