// The SDL back end's translation of SDL events into window messages, and the same
// events carried on through window_proc into the Event slot.
#include <gtest/gtest.h>

#include <vector>

#include "device/window_sdl_input.h"
#include "device_fixture.h"
#include "sdl_events.h"

namespace {

int handle;
const SdlInputState idle{&handle, 0, 0, KMOD_NONE, 0};

struct VirtualKeyCase {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    uint16_t mod;
    int virtual_key;
};

TEST(SdlVirtualKey, LayoutKeysPositionKeysAndTheKeypad)
{
    const VirtualKeyCase cases[] = {
        {SDLK_a, SDL_SCANCODE_A, KMOD_NONE, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, KMOD_SHIFT, 'Z'},
        // A layout with A where US has Q: the key's symbol decides, as on Windows.
        {SDLK_a, SDL_SCANCODE_Q, KMOD_NONE, 'A'},
        // A Cyrillic letter: the position decides.
        {0x0444, SDL_SCANCODE_A, KMOD_NONE, 'A'},
        // A top-row key whose symbol is not a digit: the position decides.
        {SDLK_AMPERSAND, SDL_SCANCODE_1, KMOD_NONE, '1'},
        {0xE9, SDL_SCANCODE_2, KMOD_NONE, '2'},
        {0xE0, SDL_SCANCODE_0, KMOD_NONE, '0'},
        {SDLK_0, SDL_SCANCODE_0, KMOD_NONE, '0'},
        {SDLK_9, SDL_SCANCODE_9, KMOD_NONE, '9'},
        {SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, 112},
        {SDLK_F8, SDL_SCANCODE_F8, KMOD_NONE, 119},
        {SDLK_F9, SDL_SCANCODE_F9, KMOD_NONE, 120},
        {SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, 123},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, VK_BACK},
        {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, VK_TAB},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, VK_RETURN},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, VK_ESCAPE},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, VK_SPACE},
        {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_NONE, VK_CAPITAL},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_NONE, VK_SHIFT},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_NONE, VK_SHIFT},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_NONE, VK_CONTROL},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_NONE, VK_CONTROL},
        {SDLK_LALT, SDL_SCANCODE_LALT, KMOD_NONE, VK_MENU},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_NONE, VK_PRIOR},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, VK_NEXT},
        {SDLK_HOME, SDL_SCANCODE_HOME, KMOD_NONE, VK_HOME},
        {SDLK_END, SDL_SCANCODE_END, KMOD_NONE, VK_END},
        {SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, VK_UP},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, VK_DOWN},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, VK_LEFT},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, VK_RIGHT},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_NONE, VK_INSERT},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, VK_DELETE},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, KMOD_NONE, VK_OEM_1},
        {SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_NONE, VK_OEM_PLUS},
        {SDLK_COMMA, SDL_SCANCODE_COMMA, KMOD_NONE, VK_OEM_COMMA},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_NONE, VK_OEM_MINUS},
        {SDLK_PERIOD, SDL_SCANCODE_PERIOD, KMOD_NONE, VK_OEM_PERIOD},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, KMOD_NONE, VK_OEM_2},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, KMOD_NONE, VK_OEM_3},
        {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, KMOD_NONE, VK_OEM_4},
        {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, KMOD_NONE, VK_OEM_5},
        {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, KMOD_NONE, VK_OEM_6},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, KMOD_NONE, VK_OEM_7},
        // An accented letter on a punctuation position takes that position's key.
        {0xF6, SDL_SCANCODE_SEMICOLON, KMOD_NONE, VK_OEM_1},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, VK_NUMPAD0 + 8},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, VK_UP},
        {SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_NONE, VK_NEXT},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, VK_DELETE},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, VK_DECIMAL},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NONE, VK_RETURN},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_NUM, VK_ADD},
        {SDLK_MUTE, SDL_SCANCODE_MUTE, KMOD_NONE, 0},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, KMOD_NONE, 0},
    };
    for (const VirtualKeyCase& c : cases)
        EXPECT_EQ(window_sdl_virtual_key(keysym(c.sym, c.scancode, c.mod)), c.virtual_key)
            << "sym " << c.sym << " scancode " << c.scancode << " mod " << c.mod;
}

struct TranslateCase {
    const char* name;
    SDL_Event event;
    SdlInputState state;
    bool translated;
    WindowMessage message;
};

TEST(SdlTranslate, EventsBecomeTheMessagesOfTheWindowsPlatform)
{
    const SdlInputState held_left{&handle, 0, 0, KMOD_NONE, SDL_BUTTON_LMASK};
    const SdlInputState at_100_50{&handle, 100, 50, KMOD_NONE, 0};
    const SdlInputState shift{&handle, 0, 0, KMOD_LSHIFT, 0};
    const SdlInputState scale_2{&handle, 100, 50, KMOD_NONE, 0, 1280, 600, {0, 0, 1280, 600, 2}};
    const SdlInputState full_screen{&handle, 0, 0, KMOD_NONE, 0, 2560, 1600, {0, 200, 2560, 1200, 4}};
    const TranslateCase cases[] = {
        {"key down", key_event(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), idle, true, {&handle, WM_KEYDOWN, 'A', 1}},
        {"auto-repeat", key_event(SDL_KEYDOWN, SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, 1), idle, true,
         {&handle, WM_KEYDOWN, VK_DOWN, 0x40000001}},
        {"key up", key_event(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A), idle, true,
         {&handle, WM_KEYUP, 'A', static_cast<intptr_t>(0xC0000001u)}},
        {"shift", key_event(SDL_KEYDOWN, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT), idle, true,
         {&handle, WM_KEYDOWN, VK_SHIFT, 1}},
        {"alt", key_event(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT), idle, true,
         {&handle, WM_SYSKEYDOWN, VK_MENU, 1}},
        {"key with alt", key_event(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X, KMOD_LALT), idle, true,
         {&handle, WM_SYSKEYDOWN, 'X', 1}},
        {"key up with alt", key_event(SDL_KEYUP, SDLK_x, SDL_SCANCODE_X, KMOD_RALT), idle, true,
         {&handle, WM_SYSKEYUP, 'X', static_cast<intptr_t>(0xC0000001u)}},
        {"f10", key_event(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10), idle, true, {&handle, WM_SYSKEYDOWN, 121, 1}},
        {"unknown key", key_event(SDL_KEYDOWN, SDLK_MUTE, SDL_SCANCODE_MUTE), idle, false, {}},
        {"move, no button", motion_event(5, 6, 0), idle, true, {&handle, WM_MOUSEMOVE, 0, window_pack_position(5, 6)}},
        {"move, left", motion_event(5, 6, SDL_BUTTON_LMASK), idle, true,
         {&handle, WM_MOUSEMOVE, MK_LBUTTON, window_pack_position(5, 6)}},
        {"move, right", motion_event(5, 6, SDL_BUTTON_RMASK), idle, true,
         {&handle, WM_MOUSEMOVE, MK_RBUTTON, window_pack_position(5, 6)}},
        {"move, middle", motion_event(5, 6, SDL_BUTTON_MMASK), idle, true,
         {&handle, WM_MOUSEMOVE, MK_MBUTTON, window_pack_position(5, 6)}},
        {"move, left and right", motion_event(5, 6, SDL_BUTTON_LMASK | SDL_BUTTON_RMASK), idle, true,
         {&handle, WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, window_pack_position(5, 6)}},
        {"move, left with shift", motion_event(5, 6, SDL_BUTTON_LMASK), shift, true,
         {&handle, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, window_pack_position(5, 6)}},
        {"move, right with ctrl", motion_event(5, 6, SDL_BUTTON_RMASK), {&handle, 0, 0, KMOD_RCTRL, 0}, true,
         {&handle, WM_MOUSEMOVE, MK_RBUTTON | MK_CONTROL, window_pack_position(5, 6)}},
        {"move outside while held", motion_event(-4, 700, SDL_BUTTON_LMASK), idle, true,
         {&handle, WM_MOUSEMOVE, MK_LBUTTON, window_pack_position(-4, 700)}},
        {"move at scale 2", motion_event(21, 41, SDL_BUTTON_LMASK), scale_2, true,
         {&handle, WM_MOUSEMOVE, MK_LBUTTON, window_pack_position(10, 20)}},
        {"move outside at scale 2", motion_event(-4, 700, SDL_BUTTON_LMASK), scale_2, true,
         {&handle, WM_MOUSEMOVE, MK_LBUTTON, window_pack_position(-2, 350)}},
        {"press in full screen's band above", button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 10),
         full_screen, true, {&handle, WM_LBUTTONDOWN, MK_LBUTTON, window_pack_position(25, 0)}},
        {"release in full screen's picture", button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 2559, 1000),
         full_screen, true, {&handle, WM_RBUTTONUP, 0, window_pack_position(639, 200)}},
        {"left press", button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), idle, true,
         {&handle, WM_LBUTTONDOWN, MK_LBUTTON, window_pack_position(10, 20)}},
        {"left release", button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20), held_left, true,
         {&handle, WM_LBUTTONUP, 0, window_pack_position(10, 20)}},
        {"right press, left held", button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 2), held_left, true,
         {&handle, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, window_pack_position(1, 2)}},
        {"right release", button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 2), idle, true,
         {&handle, WM_RBUTTONUP, 0, window_pack_position(1, 2)}},
        {"middle press", button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 3, 4), idle, true,
         {&handle, WM_MBUTTONDOWN, MK_MBUTTON, window_pack_position(3, 4)}},
        {"middle release", button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 3, 4), idle, true,
         {&handle, WM_MBUTTONUP, 0, window_pack_position(3, 4)}},
        {"side button", button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 3, 4), idle, true,
         {&handle, WM_XBUTTONDOWN, 0x10000 | MK_XBUTTON1, window_pack_position(3, 4)}},
        {"wheel away", wheel_event(1, 30, 40), at_100_50, true,
         {&handle, WM_MOUSEWHEEL, 0x00780000, window_pack_position(130, 90)}},
        {"wheel toward", wheel_event(-1, 30, 40), at_100_50, true,
         {&handle, WM_MOUSEWHEEL, 0xFF880000, window_pack_position(130, 90)}},
        {"wheel at scale 2 keeps its desktop position", wheel_event(1, 30, 40), scale_2, true,
         {&handle, WM_MOUSEWHEEL, 0x00780000, window_pack_position(130, 90)}},
        {"wheel, flipped", wheel_event(-2, 0, 0, SDL_MOUSEWHEEL_FLIPPED), idle, true,
         {&handle, WM_MOUSEWHEEL, 240u << 16, 0}},
        {"wheel with shift", wheel_event(1, 0, 0), shift, true, {&handle, WM_MOUSEWHEEL, 0x00780000 | MK_SHIFT, 0}},
        {"sideways wheel", wheel_event(0, 0, 0, SDL_MOUSEWHEEL_NORMAL, 1), idle, true,
         {&handle, WM_MOUSEHWHEEL, 0x00780000, 0}},
        {"close", window_event(SDL_WINDOWEVENT_CLOSE), idle, true, {&handle, WM_CLOSE, 0, 0}},
        {"exposed", window_event(SDL_WINDOWEVENT_EXPOSED), idle, true, {&handle, WM_PAINT, 0, 0}},
        {"size", window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 640, 300), idle, true,
         {&handle, WM_SIZE, 0, window_pack_position(640, 300)}},
        {"minimised", window_event(SDL_WINDOWEVENT_MINIMIZED), scale_2, true, {&handle, WM_SIZE, SIZE_MINIMIZED, 0}},
        {"restored", window_event(SDL_WINDOWEVENT_RESTORED), scale_2, true,
         {&handle, WM_SIZE, SIZE_RESTORED, window_pack_position(1280, 600)}},
        {"maximised", window_event(SDL_WINDOWEVENT_MAXIMIZED), scale_2, true,
         {&handle, WM_SIZE, SIZE_MAXIMIZED, window_pack_position(1280, 600)}},
        {"shown", window_event(SDL_WINDOWEVENT_SHOWN), idle, true, {&handle, WM_SHOWWINDOW, 1, 0}},
        {"hidden", window_event(SDL_WINDOWEVENT_HIDDEN), idle, true, {&handle, WM_SHOWWINDOW, 0, 0}},
        {"moved", window_event(SDL_WINDOWEVENT_MOVED, 5, 5), idle, false, {}},
        {"focus lost", window_event(SDL_WINDOWEVENT_FOCUS_LOST), idle, false, {}},
    };
    for (const TranslateCase& c : cases) {
        SCOPED_TRACE(c.name);
        WindowMessage message{nullptr, 0xFFFF, 0, 0};
        ASSERT_EQ(window_sdl_translate(c.event, c.state, &message), c.translated);
        if (!c.translated)
            continue;
        EXPECT_EQ(message.window, c.message.window);
        EXPECT_EQ(message.message, c.message.message);
        EXPECT_EQ(message.w, c.message.w);
        EXPECT_EQ(message.l, c.message.l);
    }
}

struct FullscreenKeyCase {
    SDL_Event event;
    bool taken;
};

TEST(SdlTranslate, FullScreenKeysAreF11AndAltEnter)
{
    const FullscreenKeyCase cases[] = {
        {key_event(SDL_KEYDOWN, SDLK_F11, SDL_SCANCODE_F11), true},
        {key_event(SDL_KEYUP, SDLK_F11, SDL_SCANCODE_F11), true},
        {key_event(SDL_KEYDOWN, SDLK_F11, SDL_SCANCODE_F11, KMOD_LSHIFT, 1), true},
        {key_event(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT), true},
        {key_event(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT), true},
        {key_event(SDL_KEYDOWN, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_LALT), true},
        {key_event(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN), false},
        {key_event(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL), false},
        {key_event(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10), false},
        {key_event(SDL_KEYDOWN, SDLK_F12, SDL_SCANCODE_F12), false},
        {key_event(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X, KMOD_LALT), false},
    };
    for (const FullscreenKeyCase& c : cases)
        EXPECT_EQ(window_sdl_fullscreen_key(c.event.key), c.taken)
            << SDL_GetKeyName(c.event.key.keysym.sym) << " mod " << c.event.key.keysym.mod << " type "
            << c.event.type;
}

TEST(SdlTranslate, QuitAndTextInputs)
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    WindowMessage message{};
    ASSERT_TRUE(window_sdl_translate(quit, idle, &message));
    EXPECT_EQ(message.message, WM_CLOSE);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    EXPECT_FALSE(window_sdl_translate(text, idle, &message));
}

// SDL events through the translation and window_proc, as the pump carries them.
class SdlToEvent : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        start();
    }
    std::string feed(const SDL_Event& event, const SdlInputState& state = idle)
    {
        consume();
        WindowMessage message{};
        if (window_sdl_translate(event, state, &message))
            window_proc(&fake_window_handle, message.message, message.w, message.l);
        return slot();
    }
    // A game controller's event, with the pad's stick direction kept in `stick`.
    std::string feed_pad(const SDL_Event& event)
    {
        consume();
        WindowMessage messages[2];
        const int32_t count = window_sdl_translate_pad(event, &fake_window_handle, &stick, messages);
        for (int32_t i = 0; i < count; ++i)
            window_proc(messages[i].window, messages[i].message, messages[i].w, messages[i].l);
        return slot();
    }
    int32_t stick = 0;
};

struct PadCase {
    uint8_t button;
    const char* pressed;  // the slot after the press
    const char* released;  // after the release
};

// A opens the cover's first row (its key 1), B is the right button, Start is Escape, the
// shoulders are Left and Right, the d-pad the arrow keys; the other buttons do nothing.
TEST_F(SdlToEvent, ControllerButtonsAreTheKeysTheyStandFor)
{
    const PadCase cases[] = {
        {SDL_CONTROLLER_BUTTON_A, "10 0,0 b0 k49 e1023", "11 0,0 b0 k49 e1023"},
        {SDL_CONTROLLER_BUTTON_B, "8 0,0 b4 k0 e1023", "9 0,0 b4 k0 e1023"},
        {SDL_CONTROLLER_BUTTON_START, "10 0,0 b0 k27 e1023", "11 0,0 b0 k27 e1023"},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "10 0,0 b0 k266 e1023", "11 0,0 b0 k266 e1023"},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "10 0,0 b0 k267 e1023", "11 0,0 b0 k267 e1023"},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "10 0,0 b0 k264 e1023", "11 0,0 b0 k264 e1023"},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "10 0,0 b0 k265 e1023", "11 0,0 b0 k265 e1023"},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "10 0,0 b0 k266 e1023", "11 0,0 b0 k266 e1023"},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "10 0,0 b0 k267 e1023", "11 0,0 b0 k267 e1023"},
        {SDL_CONTROLLER_BUTTON_X, "none", "none"},
        {SDL_CONTROLLER_BUTTON_Y, "none", "none"},
        {SDL_CONTROLLER_BUTTON_BACK, "none", "none"},
        {SDL_CONTROLLER_BUTTON_GUIDE, "none", "none"},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, "none", "none"},
    };
    for (const PadCase& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(SDL_GameControllerButton(c.button)));
        EXPECT_EQ(feed_pad(pad_button_event(SDL_CONTROLLERBUTTONDOWN, c.button)), c.pressed);
        EXPECT_EQ(feed_pad(pad_button_event(SDL_CONTROLLERBUTTONUP, c.button)), c.released);
    }
}

struct StickStep {
    uint8_t axis;
    int16_t value;
    const char* slot;
};

// The left stick's vertical axis holds Down past half its throw and lets go within a
// third of it; a flick from one side to the other releases, then presses. The other
// axes do nothing.
TEST_F(SdlToEvent, TheLeftStickHoldsUpOrDownPastItsDeadZone)
{
    const StickStep steps[] = {
        {SDL_CONTROLLER_AXIS_LEFTY, 0, "none"},
        {SDL_CONTROLLER_AXIS_LEFTY, 16000, "none"},
        {SDL_CONTROLLER_AXIS_LEFTY, 16500, "10 0,0 b0 k265 e1023"},
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, "none"},
        {SDL_CONTROLLER_AXIS_LEFTY, 10000, "none"},
        {SDL_CONTROLLER_AXIS_LEFTY, 9500, "11 0,0 b0 k265 e1023"},
        {SDL_CONTROLLER_AXIS_LEFTY, 16000, "none"},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, "10 0,0 b0 k264 e1023"},
        {SDL_CONTROLLER_AXIS_LEFTY, -10000, "none"},
        {SDL_CONTROLLER_AXIS_LEFTY, 20000, "11 0,0 b0 k264 e1023; 10 0,0 b0 k265 e1023"},
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, "none"},
        {SDL_CONTROLLER_AXIS_RIGHTY, -32768, "none"},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, "none"},
        {SDL_CONTROLLER_AXIS_LEFTY, 0, "11 0,0 b0 k265 e1023"},
    };
    int step = 0;
    for (const StickStep& s : steps)
        EXPECT_EQ(feed_pad(pad_axis_event(s.axis, s.value)), s.slot) << "step " << step++;
    SDL_Event key = key_event(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A);
    EXPECT_EQ(feed_pad(key), "none") << "a key is no controller's";
}

TEST_F(SdlToEvent, KeysButtonsMovesAndWheel)
{
    EXPECT_EQ(feed(key_event(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT)), "none");
    EXPECT_EQ(feed(key_event(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT)), "10 0,0 b0 k609 e1023");
    EXPECT_EQ(feed(key_event(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT)), "11 0,0 b0 k609 e1023");
    EXPECT_EQ(feed(key_event(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT)), "none");
    EXPECT_EQ(feed(key_event(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)), "10 0,0 b0 k27 e1023");
    EXPECT_EQ(feed(key_event(SDL_KEYDOWN, SDLK_F9, SDL_SCANCODE_F9)), "none");
    EXPECT_EQ(feed(key_event(SDL_KEYDOWN, SDLK_q, SDL_SCANCODE_Q, KMOD_LALT)), "none");
    EXPECT_EQ(feed(key_event(SDL_KEYDOWN, SDLK_KP_2, SDL_SCANCODE_KP_2)), "10 0,0 b0 k265 e1023");
    EXPECT_EQ(feed(button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20)), "8 10,20 b1 k0 e1023");
    EXPECT_EQ(feed(motion_event(11, 25, SDL_BUTTON_LMASK)), "12 11,25 b1 k0 e1023");
    EXPECT_EQ(feed(motion_event(-3, 25, SDL_BUTTON_LMASK)), "none");
    EXPECT_EQ(feed(motion_event(11, 25, SDL_BUTTON_LMASK), {&handle, 0, 0, KMOD_LSHIFT, 0}), "none");
    EXPECT_EQ(feed(motion_event(11, 25, SDL_BUTTON_RMASK | SDL_BUTTON_LMASK)), "none");
    EXPECT_EQ(feed(button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 600, 299)), "9 600,299 b4 k0 e1023");
    g_fake.window_left = 100;
    g_fake.window_top = 50;
    EXPECT_EQ(feed(wheel_event(1, 30, 40), {&handle, 100, 50, KMOD_NONE, 0}), "8 30,40 b8 k0 e1023");
    EXPECT_EQ(feed(wheel_event(-1, 639, 0), {&handle, 100, 50, KMOD_NONE, 0}), "8 639,0 b16 k0 e1023");
}

}  // namespace
