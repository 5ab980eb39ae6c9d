#include "app/flags.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/file.h"

Flags g_flags = flags_unset();

namespace {

// The name the program goes by in its answers; OMBREL_VERSION comes from the build.
constexpr const char* FLAGS_PROGRAM = "wellnote";
constexpr int FLAGS_EXIT_BAD = 2;

struct FlagEntry;

// Takes the flag's value (null for a flag that takes none, or when the value is missing)
// into *flags; false, with the reason in `error`, when it is refused.
using FlagTake = bool (*)(const FlagEntry& entry, const char* value, Flags* flags, char* error, size_t size);

struct FlagEntry {
    const char* name;
    const char* argument = nullptr;    // the value's name in the help; null: the flag takes none
    const char* help;
    FlagsOutcome answer = FLAGS_RUN;   // a flag that answers instead of the run takes nothing
    FlagTake take = nullptr;
    int property = -1;                 // the setting it writes
    int32_t low = 0;                   // the value it writes, or the smallest it takes
    int32_t high = 0;                  // the largest value it takes
};

bool flag_setting(const FlagEntry& entry, const char*, Flags* flags, char*, size_t)
{
    flags->settings[entry.property] = entry.low;
    return true;
}

// Digits alone, at most INT32_MAX: no sign, no spaces, nothing after them.
bool flag_whole_number(const char* text, int32_t* value)
{
    if (*text == '\0')
        return false;
    int64_t number = 0;
    for (const char* digit = text; *digit; ++digit) {
        if (*digit < '0' || *digit > '9')
            return false;
        number = number * 10 + (*digit - '0');
        if (number > INT32_MAX)
            return false;
    }
    *value = int32_t(number);
    return true;
}

bool flag_number(const FlagEntry& entry, const char* value, Flags* flags, char* error, size_t size)
{
    int32_t number = 0;
    if (!value) {
        std::snprintf(error, size, "%s: %s needs a whole number from %d to %d", FLAGS_PROGRAM, entry.name,
                      entry.low, entry.high);
        return false;
    }
    if (!flag_whole_number(value, &number) || number < entry.low || number > entry.high) {
        std::snprintf(error, size, "%s: %s takes a whole number from %d to %d, not '%s'", FLAGS_PROGRAM,
                      entry.name, entry.low, entry.high, value);
        return false;
    }
    flags->settings[entry.property] = number;
    return true;
}

bool flag_nosound(const FlagEntry&, const char*, Flags* flags, char*, size_t)
{
    flags->nosound = true;
    return true;
}

bool flag_data(const FlagEntry& entry, const char* value, Flags* flags, char* error, size_t size)
{
    struct stat info{};
    if (!value) {
        std::snprintf(error, size, "%s: %s needs a folder", FLAGS_PROGRAM, entry.name);
        return false;
    }
    if (stat(value, &info) != 0 || !S_ISDIR(info.st_mode)) {
        std::snprintf(error, size, "%s: %s: '%s' is not a folder", FLAGS_PROGRAM, entry.name, value);
        return false;
    }
    flags->data = value;
    return true;
}

// The file is opened as start-up opens it, so what is refused here would be refused there.
bool flag_config(const FlagEntry& entry, const char* value, Flags* flags, char* error, size_t size)
{
    if (!value) {
        std::snprintf(error, size, "%s: %s needs a file", FLAGS_PROGRAM, entry.name);
        return false;
    }
    FileStatus status = FILE_OPENED;
    FILE* file = file_open(value, FILE_READ, &status);
    if (!file) {
        const char* reason = status == FILE_DIRECTORY     ? "a folder"
                             : status == FILE_NOT_REGULAR ? "not a regular file"
                                                          : "missing or not permitted";
        std::snprintf(error, size, "%s: %s: cannot read '%s' (%s)", FLAGS_PROGRAM, entry.name, value, reason);
        return false;
    }
    std::fclose(file);
    flags->config = value;
    return true;
}

constexpr FlagEntry FLAG_TABLE[] = {
    {.name = "--help", .help = "print this help and exit", .answer = FLAGS_HELP},
    {.name = "--version", .help = "print the version and exit", .answer = FLAGS_VERSION},
    {.name = "--fullscreen", .help = "start in full screen", .take = flag_setting, .property = PROP_FULLSCREEN,
     .low = 1},
    {.name = "--window", .help = "start in a window", .take = flag_setting, .property = PROP_FULLSCREEN, .low = 0},
    {.name = "--scale", .argument = "N", .help = "window pixels for each pixel of the picture", .take = flag_number,
     .property = PROP_SCALE, .low = 1, .high = 8},
    {.name = "--fps", .argument = "N", .help = "frames a second", .take = flag_number, .property = PROP_FPS,
     .low = 15, .high = 240},
    {.name = "--motion", .argument = "N", .help = "whether the water and the background move (1) or stand still (0)",
     .take = flag_number, .property = PROP_MOTION, .low = 0, .high = 1},
    {.name = "--contrast", .argument = "N",
     .help = "whether the page lies over a plain dark ground (1) or its background (0)", .take = flag_number,
     .property = PROP_CONTRAST, .low = 0, .high = 1},
    {.name = "--nosound", .help = "start without sound: no sound device is opened, no box is shown",
     .take = flag_nosound},
    {.name = "--data", .argument = "DIR", .help = "read the pictures and the music from DIR instead of data",
     .take = flag_data},
    {.name = "--config", .argument = "FILE", .help = "read the settings from FILE instead of prop_config",
     .take = flag_config},
};

const FlagEntry* flag_find(const char* name)
{
    for (const FlagEntry& entry : FLAG_TABLE)
        if (std::strcmp(entry.name, name) == 0)
            return &entry;
    return nullptr;
}

// A value that begins as a flag does is no value: the flag before it is missing its own.
bool flag_is_value(const char* argument)
{
    return argument && std::strncmp(argument, "--", 2) != 0;
}

// The flag's name and its value's name, as the help's first column shows them.
void flag_column(const FlagEntry& entry, char* out, size_t size)
{
    std::snprintf(out, size, "%s%s%s", entry.name, entry.argument ? " " : "", entry.argument ? entry.argument : "");
}

// Appends to out, which holds `*used` bytes of `size`; cut short where it does not fit.
void flags_append(char* out, size_t size, size_t* used, const char* format, ...) __attribute__((format(printf, 4, 5)));
void flags_append(char* out, size_t size, size_t* used, const char* format, ...)
{
    if (*used >= size)
        return;
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(out + *used, size - *used, format, arguments);
    va_end(arguments);
    if (length > 0)
        *used = *used + size_t(length) < size ? *used + size_t(length) : size;
}

void flags_help(char* out, size_t size)
{
    size_t used = 0;
    int width = 0;
    char column[64];
    for (const FlagEntry& entry : FLAG_TABLE) {
        flag_column(entry, column, sizeof column);
        const int length = int(std::strlen(column));
        width = length > width ? length : width;
    }
    flags_append(out, size, &used, "usage: %s [FLAG]...\n", FLAGS_PROGRAM);
    for (const FlagEntry& entry : FLAG_TABLE) {
        flag_column(entry, column, sizeof column);
        flags_append(out, size, &used, "  %-*s  %s", width, column, entry.help);
        if (entry.take == flag_number)
            flags_append(out, size, &used, ", %d to %d", entry.low, entry.high);
        flags_append(out, size, &used, "\n");
    }
}

}  // namespace

FlagsResult flags_parse(int argc, const char* const* argv, Flags* flags)
{
    FlagsResult result{FLAGS_RUN, ""};
    *flags = flags_unset();
    FlagsOutcome answer = FLAGS_RUN;
    for (int i = 1; i < argc; ++i) {
        const FlagEntry* entry = flag_find(argv[i]);
        if (!entry) {
            std::snprintf(result.error, sizeof result.error, "%s: unknown flag '%s' (%s --help lists the flags)",
                          FLAGS_PROGRAM, argv[i], FLAGS_PROGRAM);
            result.outcome = FLAGS_BAD;
            return result;
        }
        if (entry->answer != FLAGS_RUN) {
            if (answer == FLAGS_RUN)
                answer = entry->answer;
            continue;
        }
        const char* value = nullptr;
        if (entry->argument && i + 1 < argc && flag_is_value(argv[i + 1]))
            value = argv[++i];
        if (!entry->take(*entry, value, flags, result.error, sizeof result.error)) {
            result.outcome = FLAGS_BAD;
            return result;
        }
    }
    result.outcome = answer;
    return result;
}

int flags_answer(const FlagsResult& result, char* out, size_t size)
{
    out[0] = '\0';
    switch (result.outcome) {
    case FLAGS_HELP:
        flags_help(out, size);
        return 0;
    case FLAGS_VERSION:
        std::snprintf(out, size, "%s %s (Ombrel Engine %s, built %s)\n", FLAGS_PROGRAM, OMBREL_VERSION, OMBREL_VERSION,
                      __DATE__);
        return 0;
    case FLAGS_BAD:
        std::snprintf(out, size, "%s\n", result.error);
        return FLAGS_EXIT_BAD;
    case FLAGS_RUN:
        break;
    }
    return 0;
}
