#include "core/log.h"

#include <cstdio>

static int32_t line_number = 0;

static constexpr const char* LOG_FILE = "log.txt";

void log_clear()
{
    std::remove(LOG_FILE);
}

// A log that cannot be opened (read-only working directory) only loses the file
// line; the echo is still written and the line still counts, so numbering stays
// in step with what a reader of standard output sees.
static void log_line(const char* text, const int32_t* value)
{
    if (FILE* file = std::fopen(LOG_FILE, "ab")) {
        std::fprintf(file, "%d: %s", line_number, text);
        if (value)
            std::fprintf(file, "%d", *value);
        std::fputc('\n', file);
        std::fclose(file);
    }
    std::fputs(text, stdout);
    if (value)
        std::printf("%d", *value);
    std::fputc('\n', stdout);
    ++line_number;
}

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
