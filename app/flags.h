// The program's command line: one table of flags, the parse of an argument list into the
// settings start-up takes over the property file's, and the answers (--help, --version, a
// bad flag) that end the program before anything starts. Called by the desktop entry
// points (main, WinMain) before program_entry.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/prop.h"

// What the flags asked for. Unset fields leave the run as it is without flags.
struct Flags {
    int32_t settings[PROP_COUNT];  // -1: as the property file says
    bool nosound;                  // no sound device is opened, and no box is shown
    const char* data;              // the data folder; null: the program's own
    const char* config;            // the property file; null: the program's own
};

constexpr Flags flags_unset()
{
    Flags flags{};
    for (int32_t& setting : flags.settings)
        setting = -1;
    return flags;
}

// The command line's flags, for start-up: written by the entry point's flags_parse.
extern Flags g_flags;

enum FlagsOutcome {
    FLAGS_RUN,      // the run goes on with the flags
    FLAGS_HELP,     // the usage and the flags are printed instead
    FLAGS_VERSION,  // the version line is printed instead
    FLAGS_BAD,      // a flag was refused: the reason is printed instead
};

constexpr size_t FLAGS_ANSWER_BYTES = 2048;

struct FlagsResult {
    FlagsOutcome outcome;
    char error[256];  // FLAGS_BAD: the one line that names the flag and why, without its line end
};

// Reads argv[1 ... argc - 1] into *flags, which starts as flags_unset(). A later flag wins
// over an earlier one of the same setting; a bad flag anywhere refuses the whole line, and
// otherwise --help or --version, wherever they stand, answer instead of the run.
FlagsResult flags_parse(int argc, const char* const* argv, Flags* flags);

// The text a result other than FLAGS_RUN prints, lines with their ends, into out (a
// buffer of `size` bytes, cut short if it does not fit): for standard output when the
// exit status returned is 0, for standard error when it is 2.
int flags_answer(const FlagsResult& result, char* out, size_t size);
