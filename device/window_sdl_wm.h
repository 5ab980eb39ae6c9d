// Whether a window manager takes full-screen requests, asked by the SDL back end at each
// switch to full screen: SDL's desktop full screen asks the window manager for it, and
// with none that knows full screen (a bare X server, a kiosk, SDL's headless drivers)
// the request would go unanswered while SDL takes the window for full screen and, back
// from it, for the display's size still.
#pragma once

// False on SDL's headless drivers and on an X display whose window manager does not say
// it knows full screen; true on the other drivers (Wayland, whose compositor always does).
bool window_sdl_wm_fullscreen();
