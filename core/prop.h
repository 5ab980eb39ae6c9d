// The property file: integer settings read once at start-up from a small text file
// ("prop_config"): the screen's size, the sound buffer, and for today's desktops the
// window's scale, the frame rate, full screen, the threads that draw the frame, and the
// reader's motion and contrast.
// prop_get gives -1 for a setting the file left unset.
#pragma once
#include <cstdint>

enum PropIndex {
    PROP_WIDTH = 0,
    PROP_HEIGHT = 1,
    PROP_FLIP = 2,
    PROP_BUFFER = 3,
    PROP_SCALE = 4,
    PROP_FPS = 5,
    PROP_FULLSCREEN = 6,  // 1: the window starts in full screen, 0: in a window
    PROP_THREADS = 7,     // threads drawing each frame; 1: the main thread alone
    PROP_MOTION = 8,      // 0: the water and the background stand still; the page still scrolls
    PROP_CONTRAST = 9,    // 1: the page over a plain dark ground instead of the background
};
constexpr int PROP_COUNT = 10;
// Bytes of the file that are read; what lies beyond them is ignored, as after an "@".
constexpr uint32_t PROP_FILE_LIMIT = 1u << 20;

void prop_read(const char* path);
int32_t prop_get(int index);
// Sets a setting as if the file had given it (the command line's flags, which win over
// the file: called after prop_read).
void prop_set(int index, int32_t value);
