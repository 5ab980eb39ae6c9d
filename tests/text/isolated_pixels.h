// The isolated pixels of a frame: the share of its pixels that stand alone, brighter or
// darker than every one of their eight neighbours. Used by the isolated pixels test and
// by the isolated_pixels_measure helper, which measures the water pages' frames.
#pragma once
#include "support/ppm.h"

#include <optional>
#include <string>

// How far a pixel's luma (0.299 R + 0.587 G + 0.114 B, 0 ... 255) must stand from each of
// its eight neighbours, all in the same direction, for it to count as isolated.
constexpr int ISOLATED_THRESHOLD = 24;

// Isolated pixels among those whose eight neighbours all lie in rows 2 ... height - 3
// (the refraction leaves the screen's first and last rows alone) and columns 1 ... width - 2.
struct IsolatedCount {
    long isolated = 0;
    long measured = 0;
};

IsolatedCount isolated_count(const Picture& picture, int threshold = ISOLATED_THRESHOLD);

// The water's phases the measure takes its frames at (--phase-a, --phase-b of `ombrel shot`),
// spread so that the two height pictures meet at unrelated offsets.
struct WaterPhase {
    float a, b;
};
constexpr WaterPhase WATER_PHASES[] = {{0, 0},     {37, 11},   {90, 60},    {150, 200},
                                           {233, 97},  {400, 310}, {512, 700},  {1000, 1234}};

// The frame `ombrel shot --data DATA --page PAGE` makes at that phase, with the page at the
// top; null when the tool fails. `work` is a folder for the frame's file.
std::optional<Picture> isolated_shot(const std::string& ombrel, const std::string& data, int page,
                                    WaterPhase phase, const std::string& work);

// A copy of the data folder DATA in work/data whose page pictures are a flat 128, one
// screen high: its frames are the refracted background alone. False, with a line on
// standard error, when DATA holds no issue or a picture cannot be written.
bool isolated_bare(const std::string& data, const std::string& work, std::string* bare);
