// The device: starting and stopping it, presenting the screen, and the pump of window
// messages, over the Device record and its Events (device/device_types.h). Called by the
// program's start-up, main loop and shutdown.
#pragma once
#include <cstdint>

#include "device/device_types.h"

// Start and stop: device_start opens the window (title null: the default title), then
// makes the zeroed screen and the empty event queue; device_stop releases the queue and
// the screen.
void device_start(const char* title, Device* device);
void device_stop(Device* device);
// Draws the whole screen into the client area at the largest whole scale that fits it,
// centred on black (window_ops present): pixel for pixel at the top-left corner when the
// client area has the screen's size. Moves the screen to where the back end wants the
// next frame (device_screen_follow), before presenting and after.
void device_present(Device* device);
// device_present, left out where the screen is unchanged since the last present and the
// window still shows it (window_ops shows_screen). The main loop's present.
void device_present_changed(Device* device, bool changed);
// Points screen at the window's pixels when the back end offers them, else at
// screen_block, copying what the screen holds into its new place, so the overlay and a
// repaint find the picture as it was. Called by device_present and on WM_DESTROY.
void device_screen_follow(Device* device);
// Dispatches every waiting window message without blocking: 1 when it took the quit
// message, 0 when the queue is empty.
int32_t device_pump();
// Asks for the window to be closed as if by the user; the next device_pump does it.
// Safe to call from a signal handler or another thread.
void device_request_close();
// True while a close request waits for the pump: a box that keeps the pump from running
// gives way to it.
bool device_close_requested();
