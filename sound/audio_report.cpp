#include <cstdio>

#include "core/file.h"
#include "sound/audio.h"

void audio_report_underruns(uint32_t underruns)
{
    if (underruns == 0)
        return;
    char line[96];
    const int length = std::snprintf(line, sizeof line,
                                     "SOUND: %u underruns (halves played before they were refilled)\n", underruns);
    if (length > 0 && static_cast<size_t>(length) < sizeof line)
        file_write_console(stderr, line, static_cast<size_t>(length));
}
