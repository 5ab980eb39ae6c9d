// The SDL back end's input translation: each SDL event becomes the window message the
// Windows platform would have sent for the same input (virtual-key codes, key-state
// words, client and screen positions, wheel turns of 120 a notch). Pure functions of
// the event and the state given, so tests feed them synthesized events.
#pragma once
#include <SDL.h>

#include "device/window.h"

// What the translation needs beyond the event itself.
struct SdlInputState {
    void* window;          // handle carried by every message
    int32_t window_x;      // screen position of the client area's top-left corner
    int32_t window_y;
    SDL_Keymod modifiers;  // keyboard modifiers held now
    uint32_t buttons;      // SDL button mask held now
};

// The virtual-key code of a key, 0 when the platform has none for it. Keypad keys give
// the navigation keys while Num Lock is off, as on Windows.
uint8_t window_sdl_virtual_key(const SDL_Keysym& key);

// The key-state word (MK_ flags) for an SDL button mask and modifiers.
uintptr_t window_sdl_key_state(uint32_t buttons, SDL_Keymod modifiers);

// Writes the message for one event into out; false, with out untouched, for an event
// that has no Windows counterpart.
bool window_sdl_translate(const SDL_Event& event, const SdlInputState& state, WindowMessage* out);
