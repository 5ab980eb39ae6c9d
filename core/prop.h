// The property file: four integer settings read once at start-up from a small
// text file ("prop_config"). prop_get gives -1 for a setting the file left unset.
#pragma once
#include <cstdint>

enum PropIndex { PROP_WIDTH = 0, PROP_HEIGHT = 1, PROP_FLIP = 2, PROP_BUFFER = 3 };
constexpr int PROP_COUNT = 4;

void prop_read(const char* path);
int32_t prop_get(int index);
