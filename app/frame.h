// Frame composition: the background layer (water refraction or wrapping background) and
// the motion step that moves and clamps the scroll and blends the page over the screen.
// Works on g_show and g_device; called by the main loop.
#pragma once
#include <cstdint>

void compose_frame();
void motion_step();
void clamp_scroll();

// compose_frame for the program's loop: when the frame would draw exactly what the last
// one drew (the same pictures, phases, rows and path: at rest the water's whole phases
// move only every few frames), the screen already holds it and is left as it is. The
// frame's state advances just as compose_frame advances it. False when the screen was
// left as it was; frame_forget makes the next frame draw.
bool compose_frame_if_changed();
// The screen or the pictures changed outside compose_frame: the next frame is drawn, and
// its threads are chosen anew (app/frame_fit.h). The page switch, the loading screen, the
// reload of the pictures and motion_step call it.
void frame_forget();

// The plain ground that the contrast switch lays under the page, a dark grey. Over black
// the pages' bright ink (tones near 240, +112) would come out half bright; over this grey
// it stands out most from their darker text column (tone 84, -44): about 8.5 : 1 in
// luminance contrast on the built pages, against 4.2 : 1 over black.
constexpr uint32_t FRAME_GROUND = 0xFF404040u;

// The clock the frame reads. The program uses the device clock; tools and tests put in
// their own so that a frame time is exactly what they choose.
struct FrameClock {
    uint32_t (*ticks)();
};
extern FrameClock g_frame_clock;

// Which implementation draws the pixels. FRAME_REFERENCE runs one loop per step exactly
// as the steps are written; FRAME_FUSED does all steps in one pass over the rows in
// portable code; FRAME_VECTOR is FRAME_FUSED with the processor's vector unit.
// All three give the same bytes.
enum FramePath { FRAME_REFERENCE = 0, FRAME_FUSED = 1, FRAME_VECTOR = 2 };

// Best path this build holds and the processor runs; compose_frame starts on it.
FramePath frame_best_path();
// Draws with the kernels of `path` from now on, or with those of the best path below it
// when this build or the processor lacks it; gives the path taken.
FramePath frame_select_path(FramePath path);
FramePath frame_selected_path();
