// Numbered text log: every line goes to "log.txt" in the working directory
// (prefixed "N: ") and is echoed to standard output. Main thread only.
#pragma once
#include <cstdint>

void log_clear();
void log_write(const char* text);
void log_write_int(const char* text, int32_t value);
// The lines written since the program started, the file's or not: the number the next
// line gets. A reader of log.txt can tell from it that nothing was added.
int32_t log_lines();
