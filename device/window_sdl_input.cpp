#include "device/window_sdl_input.h"

#include <cmath>

namespace {

struct KeyPair {
    int32_t sdl;
    uint8_t virtual_key;
};

// Keys that name their own virtual key whatever the layout.
constexpr KeyPair KEYCODE_TABLE[] = {
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_CLEAR, VK_CLEAR},
    {SDLK_RETURN, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_LGUI, VK_LWIN},
    {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_SEMICOLON, VK_OEM_1},
    {SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_COMMA, VK_OEM_COMMA},
    {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_PERIOD, VK_OEM_PERIOD},
    {SDLK_SLASH, VK_OEM_2},
    {SDLK_BACKQUOTE, VK_OEM_3},
    {SDLK_LEFTBRACKET, VK_OEM_4},
    {SDLK_BACKSLASH, VK_OEM_5},
    {SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_QUOTE, VK_OEM_7},
    {SDLK_LESS, VK_OEM_102},
};

// Keys whose symbol the layout does not tell (a letter of another alphabet, an accented
// character): the virtual key of the same position on the US layout, as Windows assigns.
constexpr KeyPair SCANCODE_TABLE[] = {
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
};

// Keypad: the virtual key with Num Lock on, then with it off.
struct KeypadKey {
    SDL_Scancode scancode;
    uint8_t with_num_lock;
    uint8_t without_num_lock;
};

constexpr KeypadKey KEYPAD_TABLE[] = {
    {SDL_SCANCODE_KP_0, VK_NUMPAD0 + 0, VK_INSERT},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, VK_END},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, VK_DOWN},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, VK_LEFT},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, VK_CLEAR},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, VK_RIGHT},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, VK_HOME},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, VK_UP},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, VK_RETURN},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, VK_ADD},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, VK_SUBTRACT},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, VK_MULTIPLY},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, VK_DIVIDE},
};

template <size_t N>
uint8_t window_sdl_lookup(const KeyPair (&table)[N], int32_t value)
{
    for (const KeyPair& pair : table)
        if (pair.sdl == value)
            return pair.virtual_key;
    return 0;
}

int32_t window_sdl_clamp16(double value)
{
    if (value > 32767)
        return 32767;
    if (value < -32768)
        return -32768;
    return static_cast<int32_t>(std::lround(value));
}

// A client position in window pixels as the packed position of the screen pixel under it.
intptr_t window_sdl_screen_position(const SdlInputState& state, int32_t x, int32_t y)
{
    window_scale_to_screen(state.picture, state.area_width, state.area_height, &x, &y);
    return window_pack_position(x, y);
}

}  // namespace

uint8_t window_sdl_virtual_key(const SDL_Keysym& key)
{
    for (const KeypadKey& pad : KEYPAD_TABLE)
        if (pad.scancode == key.scancode)
            return (key.mod & KMOD_NUM) ? pad.with_num_lock : pad.without_num_lock;
    const SDL_Keycode code = key.sym;
    if (code >= SDLK_a && code <= SDLK_z)
        return static_cast<uint8_t>('A' + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9)
        return static_cast<uint8_t>('0' + (code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return static_cast<uint8_t>(VK_F1 + (code - SDLK_F1));
    if (code >= SDLK_F13 && code <= SDLK_F24)
        return static_cast<uint8_t>(VK_F12 + 1 + (code - SDLK_F13));
    if (const uint8_t virtual_key = window_sdl_lookup(KEYCODE_TABLE, code))
        return virtual_key;
    const SDL_Scancode position = key.scancode;
    if (position >= SDL_SCANCODE_A && position <= SDL_SCANCODE_Z)
        return static_cast<uint8_t>('A' + (position - SDL_SCANCODE_A));
    if (position >= SDL_SCANCODE_1 && position <= SDL_SCANCODE_9)
        return static_cast<uint8_t>('1' + (position - SDL_SCANCODE_1));
    if (position == SDL_SCANCODE_0)
        return '0';
    return window_sdl_lookup(SCANCODE_TABLE, position);
}

uintptr_t window_sdl_key_state(uint32_t buttons, SDL_Keymod modifiers)
{
    uintptr_t state = 0;
    if (buttons & SDL_BUTTON_LMASK)
        state |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK)
        state |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK)
        state |= MK_MBUTTON;
    if (buttons & SDL_BUTTON_X1MASK)
        state |= MK_XBUTTON1;
    if (buttons & SDL_BUTTON_X2MASK)
        state |= MK_XBUTTON2;
    if (modifiers & KMOD_SHIFT)
        state |= MK_SHIFT;
    if (modifiers & KMOD_CTRL)
        state |= MK_CONTROL;
    return state;
}

// Alt, keys held with Alt and F10 arrive as system keys on Windows.
static bool window_sdl_key(const SDL_KeyboardEvent& key, const SdlInputState& state, WindowMessage* out)
{
    const uint8_t virtual_key = window_sdl_virtual_key(key.keysym);
    if (virtual_key == 0)
        return false;
    const bool down = key.type == SDL_KEYDOWN;
    const bool system = virtual_key == VK_MENU || virtual_key == VK_F10 || (key.keysym.mod & KMOD_ALT);
    const uint32_t message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    *out = {state.window, message, virtual_key, window_key_bits(down, key.repeat != 0)};
    return true;
}

static bool window_sdl_button(const SDL_MouseButtonEvent& button, const SdlInputState& state, WindowMessage* out)
{
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    uint32_t message;
    uintptr_t extra_word = 0;
    switch (button.button) {
    case SDL_BUTTON_LEFT:
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        break;
    case SDL_BUTTON_RIGHT:
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        break;
    case SDL_BUTTON_MIDDLE:
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        break;
    case SDL_BUTTON_X1:
        message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
        extra_word = uintptr_t{1} << 16;
        break;
    case SDL_BUTTON_X2:
        message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
        extra_word = uintptr_t{2} << 16;
        break;
    default:
        return false;
    }
    // The key-state word of a button message already holds the change it reports.
    uint32_t buttons = state.buttons;
    if (down)
        buttons |= SDL_BUTTON(button.button);
    else
        buttons &= ~SDL_BUTTON(button.button);
    const uintptr_t w = window_sdl_key_state(buttons, state.modifiers) | extra_word;
    *out = {state.window, message, w, window_sdl_screen_position(state, button.x, button.y)};
    return true;
}

// The wheel reports a screen position and the turn in the high word, positive away
// from the user; a sideways turn is the horizontal wheel message.
static bool window_sdl_wheel(const SDL_MouseWheelEvent& wheel, const SdlInputState& state, WindowMessage* out)
{
    const double sign = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
    const bool vertical = wheel.y != 0 || wheel.preciseY != 0.0f;
    const double notches = vertical ? (wheel.preciseY != 0.0f ? wheel.preciseY : wheel.y)
                                    : (wheel.preciseX != 0.0f ? wheel.preciseX : wheel.x);
    if (notches == 0.0)
        return false;
    const int32_t turn = window_sdl_clamp16(sign * notches * WHEEL_DELTA);
    const uintptr_t w = static_cast<uintptr_t>(static_cast<uint16_t>(turn)) << 16 |
                        window_sdl_key_state(state.buttons, state.modifiers);
    const intptr_t l = window_pack_position(wheel.mouseX + state.window_x, wheel.mouseY + state.window_y);
    *out = {state.window, vertical ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL, w, l};
    return true;
}

static bool window_sdl_window_event(const SDL_WindowEvent& window, const SdlInputState& state, WindowMessage* out)
{
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        *out = {state.window, WM_CLOSE, 0, 0};
        return true;
    case SDL_WINDOWEVENT_EXPOSED:
        *out = {state.window, WM_PAINT, 0, 0};
        return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        *out = {state.window, WM_SIZE, SIZE_RESTORED, window_pack_position(window.data1, window.data2)};
        return true;
    case SDL_WINDOWEVENT_MINIMIZED:
        *out = {state.window, WM_SIZE, SIZE_MINIMIZED, 0};
        return true;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        *out = {state.window, WM_SIZE, window.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED,
                window_pack_position(state.area_width, state.area_height)};
        return true;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_HIDDEN:
        *out = {state.window, WM_SHOWWINDOW, window.event == SDL_WINDOWEVENT_SHOWN ? 1u : 0u, 0};
        return true;
    default:
        return false;
    }
}

bool window_sdl_translate(const SDL_Event& event, const SdlInputState& state, WindowMessage* out)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return window_sdl_key(event.key, state, out);
    case SDL_MOUSEMOTION:
        *out = {state.window, WM_MOUSEMOVE, window_sdl_key_state(event.motion.state, state.modifiers),
                window_sdl_screen_position(state, event.motion.x, event.motion.y)};
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return window_sdl_button(event.button, state, out);
    case SDL_MOUSEWHEEL:
        return window_sdl_wheel(event.wheel, state, out);
    case SDL_WINDOWEVENT:
        return window_sdl_window_event(event.window, state, out);
    case SDL_QUIT:
        *out = {state.window, WM_CLOSE, 0, 0};
        return true;
    default:
        return false;
    }
}

bool window_sdl_fullscreen_key(const SDL_KeyboardEvent& key)
{
    const SDL_Keycode code = key.keysym.sym;
    return code == SDLK_F11 || ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT));
}

// The controller buttons that do something, by SDL's names of the standard layout.
static bool window_sdl_pad_button(uint8_t button, PadButton* out)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: *out = PAD_A; return true;
    case SDL_CONTROLLER_BUTTON_B: *out = PAD_B; return true;
    case SDL_CONTROLLER_BUTTON_START: *out = PAD_START; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: *out = PAD_LEFT_SHOULDER; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: *out = PAD_RIGHT_SHOULDER; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: *out = PAD_UP; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: *out = PAD_DOWN; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: *out = PAD_LEFT; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: *out = PAD_RIGHT; return true;
    default: return false;
    }
}

int32_t window_sdl_translate_pad(const SDL_Event& event, void* window, int32_t* stick, WindowMessage out[2])
{
    if (event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONUP) {
        PadButton button;
        if (!window_sdl_pad_button(event.cbutton.button, &button))
            return 0;
        out[0] = window_pad_button(window, button, event.type == SDL_CONTROLLERBUTTONDOWN);
        return 1;
    }
    if (event.type != SDL_CONTROLLERAXISMOTION || event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY)
        return 0;
    // SDL's axis runs from -32768 (up) to 32767 (down).
    const int32_t now = window_pad_stick(float(event.caxis.value) / 32767.0f, *stick);
    const int32_t count = window_pad_stick_messages(window, *stick, now, out);
    *stick = now;
    return count;
}
