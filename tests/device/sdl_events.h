// SDL events built as SDL fills them, for the tests of the SDL back end's translation
// (window_sdl_input_test.cpp) and of its pump (window_sdl_test.cpp), which pushes them to
// a window with sdl_in_window.
#pragma once
#include <SDL.h>

#include <cstdint>

inline SDL_Event key_event(uint32_t type, SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod = KMOD_NONE,
                           uint8_t repeat = 0)
{
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    return event;
}

inline SDL_Keysym keysym(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod = KMOD_NONE)
{
    SDL_Keysym key{};
    key.sym = sym;
    key.scancode = scancode;
    key.mod = mod;
    return key;
}

inline SDL_Event motion_event(int32_t x, int32_t y, uint32_t state)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.state = state;
    return event;
}

inline SDL_Event button_event(uint32_t type, uint8_t button, int32_t x, int32_t y)
{
    SDL_Event event{};
    event.type = type;
    event.button.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

inline SDL_Event wheel_event(int32_t y, int32_t mouse_x, int32_t mouse_y, uint32_t direction = SDL_MOUSEWHEEL_NORMAL,
                             int32_t x = 0)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    event.wheel.x = x;
    event.wheel.preciseY = static_cast<float>(y);
    event.wheel.preciseX = static_cast<float>(x);
    event.wheel.direction = direction;
    event.wheel.mouseX = mouse_x;
    event.wheel.mouseY = mouse_y;
    return event;
}

inline SDL_Event window_event(uint8_t which, int32_t data1 = 0, int32_t data2 = 0)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = which;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

inline SDL_Event pad_button_event(uint32_t type, uint8_t button, SDL_JoystickID pad = 0)
{
    SDL_Event event{};
    event.type = type;
    event.cbutton.type = type;
    event.cbutton.which = pad;
    event.cbutton.button = button;
    event.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

inline SDL_Event pad_axis_event(uint8_t axis, int16_t value, SDL_JoystickID pad = 0)
{
    SDL_Event event{};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.which = pad;
    event.caxis.axis = axis;
    event.caxis.value = value;
    return event;
}

// The event as SDL addresses it to the window `window_id`.
inline SDL_Event sdl_in_window(SDL_Event event, uint32_t window_id)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: event.key.windowID = window_id; break;
    case SDL_MOUSEMOTION: event.motion.windowID = window_id; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: event.button.windowID = window_id; break;
    case SDL_MOUSEWHEEL: event.wheel.windowID = window_id; break;
    case SDL_WINDOWEVENT: event.window.windowID = window_id; break;
    }
    return event;
}
