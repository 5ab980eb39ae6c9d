#include "device/window_pad.h"

namespace {

// The virtual key each button stands for; B, the mouse button, has none.
constexpr uint8_t window_pad_virtual_key(PadButton button)
{
    switch (button) {
    case PAD_A: return '1';
    case PAD_START: return VK_ESCAPE;
    case PAD_LEFT_SHOULDER: return VK_LEFT;
    case PAD_RIGHT_SHOULDER: return VK_RIGHT;
    case PAD_UP: return VK_UP;
    case PAD_DOWN: return VK_DOWN;
    case PAD_LEFT: return VK_LEFT;
    case PAD_RIGHT: return VK_RIGHT;
    case PAD_B: break;
    }
    return 0;
}

WindowMessage window_pad_key(void* window, uint8_t virtual_key, bool down)
{
    return {window, down ? WM_KEYDOWN : WM_KEYUP, virtual_key, window_key_bits(down, false)};
}

}  // namespace

WindowMessage window_pad_button(void* window, PadButton button, bool down)
{
    if (button == PAD_B)
        return {window, down ? WM_RBUTTONDOWN : WM_RBUTTONUP, down ? MK_RBUTTON : 0, window_pack_position(0, 0)};
    return window_pad_key(window, window_pad_virtual_key(button), down);
}

int32_t window_pad_stick(float axis, int32_t held)
{
    if (axis <= -PAD_STICK_PRESS)
        return -1;
    if (axis >= PAD_STICK_PRESS)
        return 1;
    const bool within_release = axis > -PAD_STICK_RELEASE && axis < PAD_STICK_RELEASE;
    const bool on_held_side = held < 0 ? axis < 0 : held > 0 ? axis > 0 : false;
    return within_release || !on_held_side ? 0 : held;
}

int32_t window_pad_stick_messages(void* window, int32_t held, int32_t now, WindowMessage out[2])
{
    if (now == held)
        return 0;
    int32_t count = 0;
    if (held != 0)
        out[count++] = window_pad_key(window, held < 0 ? VK_UP : VK_DOWN, false);
    if (now != 0)
        out[count++] = window_pad_key(window, now < 0 ? VK_UP : VK_DOWN, true);
    return count;
}
