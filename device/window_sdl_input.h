// The SDL back end's input translation: each SDL event becomes the window message the
// Windows platform would have sent for the same input (virtual-key codes, key-state
// words, client and desktop positions, wheel turns of 120 a notch), and a game
// controller's buttons and stick the keys they stand for. Pure functions of the event
// and the state given, so tests feed them synthesized events.
#pragma once
#include <SDL.h>

#include "device/window.h"
#include "device/window_pad.h"
#include "device/window_scale.h"

// What the translation needs beyond the event itself.
struct SdlInputState {
    void* window;          // handle carried by every message
    int32_t window_x;      // desktop position of the client area's top-left corner
    int32_t window_y;
    SDL_Keymod modifiers;  // keyboard modifiers held now
    uint32_t buttons;      // SDL button mask held now
    // The client area's size in window pixels and where the screen lies in it; pointer
    // positions are mapped back through them. The defaults map every position to itself.
    int32_t area_width = 0;
    int32_t area_height = 0;
    WindowPicture picture = {0, 0, 0, 0, 1};
};

// The virtual-key code of a key, 0 when the platform has none for it. Keypad keys give
// the navigation keys while Num Lock is off, as on Windows.
uint8_t window_sdl_virtual_key(const SDL_Keysym& key);

// The key-state word (MK_ flags) for an SDL button mask and modifiers.
uintptr_t window_sdl_key_state(uint32_t buttons, SDL_Keymod modifiers);

// Writes the message for one event into out; false, with out untouched, for an event
// that has no Windows counterpart. Button and motion positions come out in screen
// pixels; the wheel's is a desktop position, which screen_to_client maps.
bool window_sdl_translate(const SDL_Event& event, const SdlInputState& state, WindowMessage* out);

// True for the keys the back end keeps for itself, F11 and Alt+Enter, pressed or
// released: they toggle full screen and reach the window procedure as nothing.
bool window_sdl_fullscreen_key(const SDL_KeyboardEvent& key);

// The messages a game controller's event gives for `window` into out, 0 to 2 of them:
// its buttons as window_pad_button says, its left stick's vertical axis as
// window_pad_stick_messages, `stick` holding that pad's direction from one event to the
// next. 0 for every other event.
int32_t window_sdl_translate_pad(const SDL_Event& event, void* window, int32_t* stick, WindowMessage out[2]);
