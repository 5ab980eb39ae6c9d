#include "core/log.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/file.h"

static int32_t line_number = 0;

static constexpr const char* LOG_FILE = "log.txt";

// Only a regular file is deleted: a directory or a link of that name stays.
void log_clear()
{
    file_remove(LOG_FILE);
}

// The echo never waits for standard output: while it cannot take a line (a pipe that
// nobody reads), the line is dropped from the echo and kept in the file. A line that
// fits LOG_ECHO_LINE goes out in one write, whole or not at all.
static constexpr size_t LOG_ECHO_LINE = 512;

static void log_echo(const char* text, const int32_t* value)
{
    char line[LOG_ECHO_LINE];
    const int length = value ? std::snprintf(line, sizeof line, "%s%d\n", text, *value)
                             : std::snprintf(line, sizeof line, "%s\n", text);
    if (length < 0)
        return;
    if (static_cast<size_t>(length) < sizeof line) {
        file_write_console(stdout, line, static_cast<size_t>(length));
        return;
    }
    char tail[16] = "\n";
    if (value)
        std::snprintf(tail, sizeof tail, "%d\n", *value);
    if (file_write_console(stdout, text, std::strlen(text)))
        file_write_console(stdout, tail, std::strlen(tail));
}

// A log that cannot be opened (read-only working directory, a directory or a link in
// its place) only loses the file line; the echo is still written and the line still
// counts, so numbering stays in step with what a reader of standard output sees. The
// file is opened by name for every line and never through a link, so a link put there
// during the run is not written through. Each line goes in whole or not at all: a full
// disk loses lines, never parts of them.
static int log_format(char* line, size_t size, const char* text, const int32_t* value)
{
    return value ? std::snprintf(line, size, "%d: %s%d\n", line_number, text, *value)
                 : std::snprintf(line, size, "%d: %s\n", line_number, text);
}

static void log_line(const char* text, const int32_t* value)
{
    char line[LOG_ECHO_LINE];
    const int length = log_format(line, sizeof line, text, value);
    if (length >= 0 && static_cast<size_t>(length) < sizeof line) {
        file_append_whole(LOG_FILE, line, static_cast<size_t>(length));
    } else if (length >= 0) {
        std::string long_line(static_cast<size_t>(length) + 1, '\0');
        log_format(long_line.data(), long_line.size(), text, value);
        file_append_whole(LOG_FILE, long_line.data(), static_cast<size_t>(length));
    }
    log_echo(text, value);
    ++line_number;
}

int32_t log_lines() { return line_number; }

void log_write(const char* text)
{
    if (!text)
        return;
    log_line(text, nullptr);
}

void log_write_int(const char* text, int32_t value)
{
    if (!text)
        return;
    log_line(text, &value);
}
