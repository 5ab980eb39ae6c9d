// Gamepads as the keys and the mouse button the presentation already reads: each button
// of the standard layout that does something gives the window message of the key or
// button it stands for, and the left stick held up or down past its dead zone holds Up
// or Down as a held arrow key does. Shared by the SDL back end (its game controllers)
// and the web one (the Gamepad API), each naming the buttons in its own way.
#pragma once
#include <cstdint>

#include "device/window.h"

// The buttons that do something, in the standard layout's names.
enum PadButton : int32_t {
    PAD_A,               // the bottom face button: the key 1, which opens the cover's first row
    PAD_B,               // the right face button: the right mouse button, back to the cover
    PAD_START,           // Escape: back to the cover, and on the cover the end of the run
    PAD_LEFT_SHOULDER,   // Left: the previous page in menu order
    PAD_RIGHT_SHOULDER,  // Right: the next page
    PAD_UP,              // the d-pad: the arrow keys
    PAD_DOWN,
    PAD_LEFT,
    PAD_RIGHT,
};
constexpr int32_t PAD_BUTTON_COUNT = PAD_RIGHT + 1;

// The message of a press or a release of `button` for `window`. B is the right mouse
// button at the screen's top-left pixel, where it scrolls nothing and opens no row.
WindowMessage window_pad_button(void* window, PadButton button, bool down);

// The left stick's vertical axis, -1 (up) to 1 (down), as a held direction: -1 up, 1
// down, 0 none. Past half the throw the stick holds its direction; it lets go once back
// within a third of it, so that a stick resting near the dead zone's edge does not
// stutter between pressed and released.
constexpr float PAD_STICK_PRESS = 0.5f;
constexpr float PAD_STICK_RELEASE = 0.3f;
int32_t window_pad_stick(float axis, int32_t held);

// The messages for the stick's direction going from `held` to `now` into out: the
// release of the old direction's key, then the press of the new one's. Their count,
// 0 to 2.
int32_t window_pad_stick_messages(void* window, int32_t held, int32_t now, WindowMessage out[2]);
