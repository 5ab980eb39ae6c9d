// The SDL back end itself, on SDL's headless video driver: the window it makes, the
// pixels it presents, and SDL events carried through the pump.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/prop.h"
#include "device/device.h"
#include "device/window.h"
#include "device/window_ops.h"
#include "device/window_icon.h"
#include "device/window_scale.h"
#include "sdl_events.h"
#include "support/temp_dir.h"

namespace {

class SdlBackend : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        g_window = WindowState{};
        window_ops = &window_platform_ops;
        prop_read("prop_config");
    }
    void TearDown() override
    {
        if (!device.exit_flag) {
            device_request_close();
            device_pump();
        }
        device_stop(&device);
    }
    void start(const char* title = "Wellnote #1 (2006)", const std::string& config = "")
    {
        if (!config.empty()) {
            write_file("prop_config", config);
            prop_read("prop_config");
        }
        device_start(title, &device);
        window = static_cast<SDL_Window*>(g_window.handle);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }

    TempWorkDir dir;
    Device device{};
    SDL_Window* window = nullptr;
};

TEST_F(SdlBackend, WindowHasTheTitleAndTheClientSizeAndIsNotResizable)
{
    start();
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Wellnote #1 (2006)");
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 300);
    const uint32_t flags = SDL_GetWindowFlags(window);
    EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);
    EXPECT_FALSE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_NE(device.dc, nullptr);
}

// The title is 8-bit Windows-1251 text; SDL shows UTF-8.
TEST_F(SdlBackend, TitleIsConvertedFromTheWindowsCyrillicCodePage)
{
    start("\xCF\xF0\xE8\xE2\xE5\xF2 #1");
    EXPECT_STREQ(SDL_GetWindowTitle(window), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 #1");
}

// The pixel of a screen whose every pixel differs, as 0xRRGGBB.
uint32_t pattern(int32_t x, int32_t y) { return rgb_pack(x, y, x ^ y) & 0xFFFFFF; }

void fill_pattern(Device& device)
{
    for (int32_t y = 0; y < device.screen_height; ++y)
        for (int32_t x = 0; x < device.screen_width; ++x)
            device.screen[y * device.screen_width + x] = rgb_pack(x, y, x ^ y);
}

// The window surface's pixel at (x, y) as 0xRRGGBB.
uint32_t surface_rgb(SDL_Surface* surface, int x, int y)
{
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    uint32_t value;
    std::memcpy(&value, row + x * surface->format->BytesPerPixel, sizeof value);
    uint8_t red, green, blue;
    SDL_GetRGB(value, surface->format, &red, &green, &blue);
    return static_cast<uint32_t>(red << 16 | green << 8 | blue);
}

TEST_F(SdlBackend, PresentCopiesThePixelsAsTheyAre)
{
    start();
    fill_pattern(device);
    device.screen[5] = 0x00123456;  // the top byte is not shown
    device_present(&device);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, 640);
    ASSERT_EQ(surface->h, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(surface_rgb(surface, x, y), y * 640 + x == 5 ? 0x123456u : pattern(x, y)) << x << "," << y;
}

// The headless driver's surface is XRGB8888 with the screen's pitch: after the first
// present the frames are drawn into it, and a present shows them without a copy. At
// scale 2 the screen stays the device's own block.
TEST_F(SdlBackend, AtScaleOneFramesAreDrawnIntoTheWindowSurface)
{
    start();
    fill_pattern(device);
    EXPECT_EQ(device.screen, device.screen_block) << "no surface before the first present";
    device_present(&device);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(device.screen, surface->pixels);
    device.screen[641] = rgb_pack(1, 2, 3);
    device_present(&device);
    EXPECT_EQ(device.screen, surface->pixels);
    EXPECT_EQ(surface_rgb(surface, 1, 1), 0x010203u);
    EXPECT_EQ(surface_rgb(surface, 2, 1), pattern(2, 1));
}

// SDL's headless display is 1024 x 768, where a screen of 480 x 300 fits at scale 2.
constexpr const char* SCALE_2_CONFIG = "width 480\nscale 2\n@";

TEST_F(SdlBackend, EnlargedFramesAreDrawnIntoTheDevicesOwnScreen)
{
    start("Wellnote #1 (2006)", SCALE_2_CONFIG);
    fill_pattern(device);
    device_present(&device);
    device_present(&device);
    EXPECT_EQ(device.screen, device.screen_block);
}

// Closing while the frames lie in the window surface: the screen is the device's own
// again, with the last picture, before the surface goes with the window.
TEST_F(SdlBackend, ClosingMovesTheScreenOffTheWindowSurface)
{
    start();
    fill_pattern(device);
    device_present(&device);
    ASSERT_NE(device.screen, device.screen_block);
    device_request_close();
    device_pump();
    ASSERT_EQ(device.screen, device.screen_block);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(device.screen[y * 640 + x] & 0xFFFFFF, pattern(x, y)) << x << "," << y;
}

TEST_F(SdlBackend, PumpCarriesSdlEventsIntoTheQueue)
{
    start();
    device_pump();
    device.event_count = 0;
    const uint32_t id = SDL_GetWindowID(window);
    SDL_Event down = sdl_in_window(key_event(SDL_KEYDOWN, SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN), id);
    SDL_PushEvent(&down);
    EXPECT_EQ(device_pump(), 0);
    ASSERT_EQ(device.event_count, 1);
    EXPECT_EQ(device.event->type, EVENT_KEY_DOWN);
    EXPECT_EQ(device.event->key, KEY_PAGEDOWN);

    SDL_Event press = sdl_in_window(button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), id);
    SDL_Event release = sdl_in_window(button_event(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20), id);
    SDL_PushEvent(&press);
    SDL_PushEvent(&release);
    device.event_count = 0;
    EXPECT_EQ(device_pump(), 0);
    ASSERT_EQ(device.event_count, 2);
    EXPECT_EQ(device.event[0].type, EVENT_BUTTON_DOWN);
    EXPECT_EQ(device.event[1].type, EVENT_BUTTON_UP);
    EXPECT_EQ(device.event[1].x, 10);
    EXPECT_EQ(device.event[1].y, 20);
}

TEST_F(SdlBackend, CloseDestroysTheWindowAndEndsThePump)
{
    start();
    const uint32_t id = SDL_GetWindowID(window);
    SDL_Event close = sdl_in_window(window_event(SDL_WINDOWEVENT_CLOSE), id);
    SDL_PushEvent(&close);
    EXPECT_EQ(device_pump(), 1);
    EXPECT_EQ(device.exit_flag, 1);
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
    // Presenting into the destroyed window draws nothing and does not fail.
    device_present(&device);
    SDL_Event later = sdl_in_window(key_event(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), id);
    SDL_PushEvent(&later);
    device.event_count = 0;
    device_pump();
    EXPECT_EQ(device.event_count, 0);
}

TEST_F(SdlBackend, CloseRequestEndsThePump)
{
    start();
    device_request_close();
    EXPECT_EQ(device_pump(), 1);
    EXPECT_EQ(device.exit_flag, 1);
}

// Every surface pixel is the pattern's screen pixel under it, or black outside the picture.
::testing::AssertionResult shows_picture(SDL_Window* window, const Device& device, const WindowPicture& picture)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface)
        return ::testing::AssertionFailure() << SDL_GetError();
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            const int sx = (x - picture.x) / picture.scale;
            const int sy = (y - picture.y) / picture.scale;
            const bool inside = x >= picture.x && y >= picture.y && x < picture.x + picture.width &&
                                y < picture.y + picture.height;
            const uint32_t expected = inside && sx < device.screen_width && sy < device.screen_height ? pattern(sx, sy) : 0;
            if (surface_rgb(surface, x, y) != expected)
                return ::testing::AssertionFailure() << "window pixel " << x << "," << y << " is " << std::hex
                                                     << surface_rgb(surface, x, y) << ", not " << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(SdlBackend, AtScaleTwoTheWindowIsTwiceAsLargeAndEachPixelABlock)
{
    start("Wellnote #1 (2006)", SCALE_2_CONFIG);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(device.screen_width, 480);
    EXPECT_EQ(device.screen_height, 300);
    fill_pattern(device);
    device_present(&device);
    EXPECT_TRUE(shows_picture(window, device, {0, 0, 960, 600, 2}));
}

// Pointer positions reach the window procedure as screen pixels: buttons and moves
// from the event, the wheel from its desktop position.
TEST_F(SdlBackend, AtScaleTwoPointerPositionsAreMappedBack)
{
    start("Wellnote #1 (2006)", SCALE_2_CONFIG);
    device_pump();
    device.event_count = 0;
    const uint32_t id = SDL_GetWindowID(window);
    SDL_Event press = sdl_in_window(button_event(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 959, 41), id);
    SDL_Event wheel = sdl_in_window(wheel_event(1, 21, 599), id);
    SDL_PushEvent(&press);
    SDL_PushEvent(&wheel);
    device_pump();
    ASSERT_EQ(device.event_count, 2);
    EXPECT_EQ(device.event[0].type, EVENT_BUTTON_DOWN);
    EXPECT_EQ(device.event[0].x, 479);
    EXPECT_EQ(device.event[0].y, 20);
    EXPECT_EQ(device.event[1].buttons, BUTTON_SCROLL_UP);
    EXPECT_EQ(device.event[1].x, 10);
    EXPECT_EQ(device.event[1].y, 299);
}

// F11 or Alt+Enter: the window covers the display (SDL's headless one is 1024 x 768)
// with the screen centred on black at the largest scale that fits, and back again.
// Neither key, pressed or released, reaches the window procedure.
TEST_F(SdlBackend, FullScreenKeysToggleTheWindowOverTheDisplay)
{
    start();
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display), 0) << SDL_GetError();
    const WindowPicture full = window_scale_picture(640, 300, display.w, display.h);
    ASSERT_GT(full.x + full.y, 0) << "the display leaves bands around the picture";
    fill_pattern(device);
    device_pump();
    device.event_count = 0;
    const uint32_t id = SDL_GetWindowID(window);
    const auto toggle = [&](SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod) {
        SDL_Event down = sdl_in_window(key_event(SDL_KEYDOWN, sym, scancode, mod), id);
        SDL_Event repeat = sdl_in_window(key_event(SDL_KEYDOWN, sym, scancode, mod, 1), id);
        SDL_Event up = sdl_in_window(key_event(SDL_KEYUP, sym, scancode), id);  // modifiers already released
        SDL_PushEvent(&down);
        SDL_PushEvent(&repeat);
        SDL_PushEvent(&up);
        device_pump();
        device_present(&device);
    };
    int width = 0, height = 0;

    toggle(SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE);
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, display.w);
    EXPECT_EQ(height, display.h);
    EXPECT_TRUE(shows_picture(window, device, full));
    EXPECT_EQ(device.screen, device.screen_block) << "the enlarged picture is drawn from the device's own screen";
    EXPECT_EQ(device.event_count, 0);

    toggle(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 300);
    EXPECT_TRUE(shows_picture(window, device, {0, 0, 640, 300, 1}));
    EXPECT_NE(device.screen, device.screen_block) << "back at scale 1 the frames go into the new surface";
    EXPECT_EQ(device.event_count, 0) << "the Return released after Alt";

    toggle(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 640) << "Enter alone is a key of the presentation";
    ASSERT_EQ(device.event_count, 3) << "press, repeat, release";
    EXPECT_EQ(device.event[0].key, 10);
}

// The headless display of 1024 x 768 holds the 640 x 300 screen at scale 1 only: scale
// 3 gives the window of scale 1, and the log says so.
TEST_F(SdlBackend, AScaleTooLargeForTheDisplayIsLoweredAndSaid)
{
    start("Wellnote #1 (2006)", "scale 3\n@");
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 300);
    const std::string log = read_file("log.txt");
    EXPECT_NE(log.find(": MAIN: scale 3 does not fit the display, scale 1 taken\n"), std::string::npos) << log;
}

// "fullscreen 1": the window shows over the display from the start, the screen centred
// at the largest scale, and F11 gives the window of the screen's size.
TEST_F(SdlBackend, TheFullscreenPropertyStartsOverTheDisplay)
{
    start("Wellnote #1 (2006)", "fullscreen 1\n@");
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display), 0) << SDL_GetError();
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, display.w);
    EXPECT_EQ(height, display.h);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
    fill_pattern(device);
    device_present(&device);
    EXPECT_TRUE(shows_picture(window, device, window_scale_picture(640, 300, display.w, display.h)));
    SDL_Event down = sdl_in_window(key_event(SDL_KEYDOWN, SDLK_F11, SDL_SCANCODE_F11), SDL_GetWindowID(window));
    SDL_PushEvent(&down);
    device_pump();
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 300);
}

// The queued events as "type key buttons x,y" and "; " between them, and the queue
// emptied as the main loop does.
std::string take_events(Device& device)
{
    std::string text;
    for (int32_t i = 0; i < device.event_count; ++i) {
        const Event& e = device.event[i];
        text += (i ? "; " : "") + std::to_string(e.type) + " k" + std::to_string(e.key) + " b" +
                std::to_string(e.buttons) + " " + std::to_string(e.x) + "," + std::to_string(e.y);
    }
    device.event_count = 0;
    return text.empty() ? "none" : text;
}

// A game controller plugged in while the program runs (SDL's virtual one) is found, and
// its buttons and stick held as a hand holds them give the engine's key and button
// events once a press and once a release; unplugged with a button held, it gives that
// button's release, and one plugged in again is found as well. SDL's headless driver
// gives no window the focus, and SDL keeps a controller's input from a program without
// it unless told otherwise.
TEST_F(SdlBackend, AControllerPluggedInWhileRunningGivesTheEnginesEvents)
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    start();
    device_pump();
    take_events(device);
    for (int plugged = 0; plugged < 2; ++plugged) {
        SCOPED_TRACE(plugged ? "plugged in again" : "plugged in");
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* pad = SDL_JoystickOpen(index);  // the hand that moves its buttons
        ASSERT_NE(pad, nullptr) << SDL_GetError();
        device_pump();
        EXPECT_EQ(take_events(device), "none") << "plugging in is no input";
        const auto button = [&](SDL_GameControllerButton which, bool down) {
            SDL_JoystickSetVirtualButton(pad, which, down ? SDL_PRESSED : SDL_RELEASED);
            device_pump();
            return take_events(device);
        };
        const auto stick = [&](int16_t value) {
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, value);
            device_pump();
            return take_events(device);
        };
        const auto held = [&] {
            SDL_Delay(20);
            device_pump();
            device_pump();
            return take_events(device);
        };
        EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true), "10 k267 b0 0,0");
        EXPECT_EQ(held(), "none");
        EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false), "11 k267 b0 0,0");
        EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true), "10 k266 b0 0,0");
        EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false), "11 k266 b0 0,0");
        EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_B, true), "8 k0 b4 0,0");
        EXPECT_EQ(held(), "none");
        EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_B, false), "9 k0 b4 0,0");
        EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_START, true), "10 k27 b0 0,0");
        EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_START, false), "11 k27 b0 0,0");
        EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true), "10 k265 b0 0,0");
        EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false), "11 k265 b0 0,0");
        EXPECT_EQ(stick(-30000), "10 k264 b0 0,0");
        EXPECT_EQ(held(), "none");
        EXPECT_EQ(stick(-12000), "none") << "still beyond the release's third";
        EXPECT_EQ(stick(0), "11 k264 b0 0,0");
        EXPECT_EQ(button(SDL_CONTROLLER_BUTTON_A, true), "10 k49 b0 0,0");
        SDL_JoystickClose(pad);
        SDL_JoystickDetachVirtual(index);
        device_pump();
        EXPECT_EQ(take_events(device), "11 k49 b0 0,0") << "the held button is let go as the pad goes";
    }
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
}

// Spots of the picture: clear corners, the canopy's rim, the shaft, the waves.
TEST(SdlIcon, IsTheUmbrellaOverTheWaves)
{
    uint32_t pixels[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE];
    std::memset(pixels, 0xEE, sizeof pixels);
    window_icon_pixels(pixels);
    const auto at = [&](int x, int y) { return pixels[y * WINDOW_ICON_SIZE + x]; };
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(31, 14), 0u);
    EXPECT_EQ(at(12, 0), 0xFF800000u);
    EXPECT_EQ(at(14, 5), 0xFFFF0000u);
    EXPECT_EQ(at(8, 5), 0xFFFFFF00u);
    EXPECT_EQ(at(15, 20), 0xFF808080u);
    EXPECT_EQ(at(0, 31), 0xFF0000FFu);
    EXPECT_EQ(at(1, 29), 0xFF00FFFFu);
    for (uint32_t pixel : pixels)
        EXPECT_TRUE(pixel == 0 || (pixel >> 24) == 0xFF) << std::hex << pixel;
}

}  // namespace
