// The Image picture record shared by every drawing module. It carries no format tag:
// whoever asked for the picture knows whether it is RGB, grey or screen format.
#pragma once
#include <cstdint>

enum ImageMode { IMAGE_RGB = 0, IMAGE_GREY = 1, IMAGE_SCREEN = 2 };

struct Image {
    int32_t width;
    int32_t height;
    uint8_t* pixels;  // rows from the top, no gap between rows
};
