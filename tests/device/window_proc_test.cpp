// window_proc's message table and event rules and the event queue, fed with synthesized
// messages on a started 640 x 300 device.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "device_fixture.h"

namespace {

constexpr intptr_t at(int32_t x, int32_t y) { return window_pack_position(x, y); }
constexpr uintptr_t wheel_word(int32_t turn, uintptr_t key_state = 0)
{
    return static_cast<uintptr_t>(static_cast<uint16_t>(turn)) << 16 | key_state;
}

class WindowProc : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        start();
        g_fake.presents.clear();
        g_fake.defaults.clear();
        g_fake.default_result = 4321;
    }
};

// Messages that end in the default handling return what it returns, with the same four
// arguments; the others return 0 without it.
struct RowCase {
    uint32_t message;
    uintptr_t w;
    intptr_t l;
    bool to_default;
    const char* slot;
};

const RowCase row_cases[] = {
    {WM_CREATE, 0, 0, false, "none"},
    {WM_KEYDOWN, 'Q', 0x10001, true, "10 0,0 b0 k113 e1023"},
    {WM_KEYUP, 'Q', 0xC0010001, true, "11 0,0 b0 k113 e1023"},
    {WM_MOUSEMOVE, MK_LBUTTON, at(5, 6), true, "12 5,6 b1 k0 e1023"},
    {WM_LBUTTONDOWN, MK_LBUTTON, at(10, 20), true, "8 10,20 b1 k0 e1023"},
    {WM_LBUTTONUP, 0, at(10, 20), true, "9 10,20 b1 k0 e1023"},
    {WM_RBUTTONDOWN, MK_RBUTTON, at(639, 299), true, "8 639,299 b4 k0 e1023"},
    {WM_RBUTTONUP, 0, at(0, 0), true, "9 0,0 b4 k0 e1023"},
    {WM_MBUTTONDOWN, MK_MBUTTON, at(1, 2), true, "8 1,2 b2 k0 e1023"},
    {WM_MBUTTONUP, 0, at(3, 4), true, "9 3,4 b2 k0 e1023"},
    {WM_MOUSEWHEEL, wheel_word(WHEEL_DELTA), at(7, 8), true, "8 7,8 b8 k0 e1023"},
    {WM_LBUTTONDBLCLK, MK_LBUTTON, at(10, 20), true, "none"},
    {WM_CHAR, 'q', 1, true, "none"},
    {WM_SYSKEYDOWN, 'Q', 0x20000001, true, "none"},
    {WM_SYSKEYUP, 'Q', static_cast<intptr_t>(0xE0000001), true, "none"},
    {WM_ERASEBKGND, 0, 0, true, "none"},
    {WM_XBUTTONDOWN, 0x10020, at(1, 1), true, "none"},
    {WM_MOUSEHWHEEL, wheel_word(WHEEL_DELTA), at(7, 8), true, "none"},
};

TEST_F(WindowProc, EveryRowOfTheMessageTable)
{
    for (const RowCase& row : row_cases) {
        SCOPED_TRACE(row.message);
        consume();
        g_fake.defaults.clear();
        const intptr_t result = send(row.message, row.w, row.l);
        EXPECT_EQ(slot(), row.slot);
        if (row.to_default) {
            EXPECT_EQ(result, 4321);
            ASSERT_EQ(g_fake.defaults.size(), 1u);
            EXPECT_EQ(g_fake.defaults[0].window, &fake_window_handle);
            EXPECT_EQ(g_fake.defaults[0].message, row.message);
            EXPECT_EQ(g_fake.defaults[0].w, row.w);
            EXPECT_EQ(g_fake.defaults[0].l, row.l);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(g_fake.defaults.empty());
        }
        EXPECT_EQ(device.exit_flag, 0);
    }
}

TEST_F(WindowProc, DestroySetsTheExitFlagAndPostsQuit)
{
    EXPECT_EQ(send(WM_DESTROY), 0);
    EXPECT_EQ(device.exit_flag, 1);
    EXPECT_EQ(g_fake.quits_posted, 1);
    EXPECT_EQ(g_fake.quit_code, 0);
    EXPECT_TRUE(g_fake.defaults.empty());
}

// The close box reaches the default handling, which destroys the window.
TEST_F(WindowProc, CloseGoesToTheDefaultHandlingWhichDestroys)
{
    send(WM_CLOSE);
    ASSERT_EQ(g_fake.defaults.size(), 1u);
    EXPECT_EQ(g_fake.defaults[0].message, WM_CLOSE);
    EXPECT_EQ(device.exit_flag, 1);
    EXPECT_EQ(g_fake.quits_posted, 1);
}

TEST_F(WindowProc, PaintAndSizeRedrawTheWholeScreenAndKeepTheSize)
{
    for (uint32_t message : {WM_PAINT, WM_SIZE}) {
        SCOPED_TRACE(message);
        g_fake.presents.clear();
        g_fake.begin_paints = g_fake.end_paints = 0;
        EXPECT_EQ(send(message, 0, at(100, 50)), 0);
        ASSERT_EQ(g_fake.presents.size(), 1u);
        const FakePresent& p = g_fake.presents[0];
        EXPECT_EQ(p.dc, device.dc);
        EXPECT_EQ(p.width, 640);
        EXPECT_EQ(p.height, 300);
        EXPECT_EQ(p.pixels, device.screen);
        EXPECT_EQ(p.bitmap_info, device.bitmap_info);
        EXPECT_EQ(g_fake.begin_paints, 1);
        EXPECT_EQ(g_fake.end_paints, 1);
        EXPECT_EQ(device.screen_width, 640);
        EXPECT_EQ(device.screen_height, 300);
        EXPECT_EQ(g_window.width, 640);
        EXPECT_TRUE(g_fake.defaults.empty());
    }
}

TEST_F(WindowProc, ClickPressAndReleaseCarryTheClientPosition)
{
    send(WM_LBUTTONDOWN, MK_LBUTTON, at(10, 20));
    EXPECT_EQ(slot(), "8 10,20 b1 k0 e1023");
    consume();
    send(WM_LBUTTONUP, 0, at(10, 20));
    EXPECT_EQ(slot(), "9 10,20 b1 k0 e1023");
}

// The queue keeps every input of a pump in arrival order: a press and its release both
// reach the main loop.
TEST_F(WindowProc, TwoInputsInOnePumpBothAct)
{
    g_fake.queue = {{&fake_window_handle, WM_LBUTTONDOWN, MK_LBUTTON, at(30, 40)},
                    {&fake_window_handle, WM_LBUTTONUP, 0, at(31, 41)}};
    EXPECT_EQ(device_pump(), 0);
    EXPECT_EQ(device.event_count, 2);
    EXPECT_EQ(slot(), "8 30,40 b1 k0 e1023; 9 31,41 b1 k0 e1023");
}

TEST_F(WindowProc, EveryNotchOfAWheelBurstIsQueued)
{
    const int32_t turns[] = {WHEEL_DELTA, WHEEL_DELTA, -WHEEL_DELTA, WHEEL_DELTA, -WHEEL_DELTA,
                             -WHEEL_DELTA, WHEEL_DELTA, WHEEL_DELTA, WHEEL_DELTA, -WHEEL_DELTA};
    std::string expected;
    for (int32_t turn : turns) {
        g_fake.queue.push_back({&fake_window_handle, WM_MOUSEWHEEL, wheel_word(turn), at(7, 8)});
        expected += std::string(expected.empty() ? "" : "; ") + (turn > 0 ? "8 7,8 b8 k0 e1023" : "8 7,8 b16 k0 e1023");
    }
    device_pump();
    EXPECT_EQ(device.event_count, 10);
    EXPECT_EQ(slot(), expected);
}

struct MergeCase {
    const char* name;
    std::vector<WindowMessage> messages;
    const char* queued;
};

// A pointer move right behind a move of the same button takes its place; any other
// input in between keeps the moves apart.
TEST_F(WindowProc, ConsecutiveMovesOfOneButtonMergeIntoTheLast)
{
    const auto move = [](uintptr_t key_state, int32_t x, int32_t y) {
        return WindowMessage{&fake_window_handle, WM_MOUSEMOVE, key_state, at(x, y)};
    };
    const WindowMessage press{&fake_window_handle, WM_LBUTTONDOWN, MK_LBUTTON, at(5, 50)};
    const WindowMessage release{&fake_window_handle, WM_LBUTTONUP, 0, at(5, 30)};
    const WindowMessage key{&fake_window_handle, WM_KEYDOWN, VK_DOWN, 1};
    const MergeCase cases[] = {
        {"a run of moves",
         {move(MK_LBUTTON, 1, 1), move(MK_LBUTTON, 2, 3), move(MK_LBUTTON, 4, 9)},
         "12 4,9 b1 k0 e1023"},
        {"a quick drag",
         {press, move(MK_LBUTTON, 5, 40), move(MK_LBUTTON, 5, 30), release},
         "8 5,50 b1 k0 e1023; 12 5,30 b1 k0 e1023; 9 5,30 b1 k0 e1023"},
        {"moves of two buttons",
         {move(MK_LBUTTON, 1, 1), move(MK_RBUTTON, 2, 2)},
         "12 1,1 b1 k0 e1023; 12 2,2 b4 k0 e1023"},
        {"a key between moves",
         {move(MK_LBUTTON, 1, 1), key, move(MK_LBUTTON, 2, 2)},
         "12 1,1 b1 k0 e1023; 10 0,0 b0 k265 e1023; 12 2,2 b1 k0 e1023"},
        {"a move outside the screen, dropped",
         {move(MK_LBUTTON, 1, 1), move(MK_LBUTTON, 700, 1), move(MK_LBUTTON, 2, 2)},
         "12 2,2 b1 k0 e1023"},
        {"a move that posts nothing",
         {move(MK_LBUTTON, 1, 1), move(MK_SHIFT | MK_LBUTTON, 3, 3), move(MK_LBUTTON, 2, 2)},
         "12 2,2 b1 k0 e1023"},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        consume();
        g_fake.queue = c.messages;
        device_pump();
        EXPECT_EQ(slot(), c.queued);
        EXPECT_EQ(device.event_dropped, 0);
    }
}

// Key codes number the inputs, so their order can be read back.
std::vector<int32_t> queued_keys(const Device& device)
{
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < device.event_count; ++i)
        keys.push_back(device.event[i].type == EVENT_MOUSE_MOVE ? -device.event[i].x : device.event[i].key);
    return keys;
}

// A full queue makes room by dropping its oldest pointer move, then, with no move left,
// its oldest input; it counts every input it drops, and the rest keep their order.
TEST_F(WindowProc, AFullQueueDropsTheOldestMoveFirstAndCountsWhatItDrops)
{
    const auto key = [&](int32_t number) { event_post(EVENT_KEY_DOWN, 0, 0, 0, number, EVENT_EXTRA, &device); };
    const auto move = [&](int32_t x) { event_post(EVENT_MOUSE_MOVE, x, 1, BUTTON_LEFT, 0, EVENT_EXTRA, &device); };
    std::vector<int32_t> expected;
    for (int32_t number = 0; number < DEVICE_EVENT_QUEUE_SIZE; ++number) {
        if (number == 10 || number == 20) {
            move(number);
            expected.push_back(-number);
        } else {
            key(number);
            expected.push_back(number);
        }
    }
    ASSERT_EQ(device.event_count, DEVICE_EVENT_QUEUE_SIZE);
    EXPECT_EQ(device.event_dropped, 0);
    EXPECT_EQ(queued_keys(device), expected);

    struct Step {
        std::function<void()> post;
        int32_t dropped;  // the input the step pushes out
        int32_t added;
    };
    const Step steps[] = {
        {[&] { key(300); }, -10, 300},
        {[&] { key(301); }, -20, 301},
        {[&] { key(302); }, 0, 302},
        {[&] { move(30); }, 1, -30},
    };
    int32_t drops = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.added);
        step.post();
        const auto dropped = std::find(expected.begin(), expected.end(), step.dropped);
        ASSERT_NE(dropped, expected.end());
        expected.erase(dropped);
        expected.push_back(step.added);
        EXPECT_EQ(device.event_count, DEVICE_EVENT_QUEUE_SIZE);
        EXPECT_EQ(device.event_dropped, ++drops);
        EXPECT_EQ(queued_keys(device), expected);
    }
    // A move that merges into the newest needs no room.
    move(31);
    expected.back() = -31;
    EXPECT_EQ(device.event_dropped, drops);
    EXPECT_EQ(queued_keys(device), expected);
}

// Positions off the client area: x is read unsigned, y signed, and both must lie inside.
TEST_F(WindowProc, ButtonsOutsideTheClientAreaPostNothing)
{
    const intptr_t outside[] = {at(640, 10), at(10, 300), at(-1, 10), at(10, -1), at(-32768, -32768),
                                at(65535, 65535)};
    for (intptr_t l : outside) {
        SCOPED_TRACE(l);
        send(WM_LBUTTONDOWN, MK_LBUTTON, l);
        send(WM_RBUTTONUP, 0, l);
        send(WM_MOUSEMOVE, MK_LBUTTON, l);
        EXPECT_EQ(slot(), "none");
    }
    send(WM_LBUTTONDOWN, MK_LBUTTON, at(639, 299));
    EXPECT_EQ(slot(), "8 639,299 b1 k0 e1023");
}

struct KeyStep {
    uint32_t message;
    uintptr_t virtual_key;
    const char* slot;  // what the step posts
};

struct KeySequence {
    const char* name;
    std::vector<KeyStep> steps;
};

const KeySequence key_sequences[] = {
    {"ShiftA",
     {{WM_KEYDOWN, VK_SHIFT, "none"},
      {WM_KEYDOWN, 'A', "10 0,0 b0 k609 e1023"},
      {WM_KEYUP, 'A', "11 0,0 b0 k609 e1023"},
      {WM_KEYUP, VK_SHIFT, "none"},
      {WM_KEYDOWN, 'A', "10 0,0 b0 k97 e1023"}}},
    {"CtrlShiftUp",
     {{WM_KEYDOWN, VK_CONTROL, "none"},
      {WM_KEYDOWN, VK_SHIFT, "none"},
      {WM_KEYDOWN, VK_UP, "10 0,0 b0 k1800 e1023"},
      {WM_KEYUP, VK_CONTROL, "none"},
      {WM_KEYDOWN, VK_UP, "10 0,0 b0 k776 e1023"},
      {WM_KEYUP, VK_SHIFT, "none"},
      {WM_KEYUP, VK_UP, "11 0,0 b0 k264 e1023"}}},
    {"NamedKeys",
     {{WM_KEYDOWN, VK_ESCAPE, "10 0,0 b0 k27 e1023"},
      {WM_KEYDOWN, VK_RETURN, "10 0,0 b0 k10 e1023"},
      {WM_KEYDOWN, VK_BACK, "10 0,0 b0 k127 e1023"},
      {WM_KEYDOWN, VK_F9, "none"},
      {WM_KEYUP, VK_F9, "none"},
      {WM_KEYDOWN, VK_NEXT, "10 0,0 b0 k273 e1023"},
      {WM_KEYDOWN, VK_NUMPAD0 + 5, "none"},
      {WM_KEYDOWN, 256, "none"},
      {WM_KEYDOWN, ~uintptr_t{0}, "none"}}},
    // Held keys repeat as further key-down messages, and each posts.
    {"AutoRepeat",
     {{WM_KEYDOWN, VK_DOWN, "10 0,0 b0 k265 e1023"},
      {WM_KEYDOWN, VK_DOWN, "10 0,0 b0 k265 e1023"},
      {WM_KEYUP, VK_DOWN, "11 0,0 b0 k265 e1023"}}},
    // Shift let go while another window had the focus: no key-up came, so the flag stays.
    {"ShiftReleasedElsewhere",
     {{WM_KEYDOWN, VK_SHIFT, "none"},
      {WM_KEYDOWN, VK_PRIOR, "10 0,0 b0 k784 e1023"},
      {WM_KEYDOWN, 'Z', "10 0,0 b0 k634 e1023"},
      {WM_KEYDOWN, VK_SHIFT, "none"},
      {WM_KEYUP, VK_SHIFT, "none"},
      {WM_KEYDOWN, 'Z', "10 0,0 b0 k122 e1023"}}},
    // Keys held with Alt are system keys and leave the modifier flags alone.
    {"SystemKeys",
     {{WM_SYSKEYDOWN, VK_SHIFT, "none"},
      {WM_SYSKEYDOWN, 'X', "none"},
      {WM_KEYDOWN, 'X', "10 0,0 b0 k120 e1023"}}},
};

TEST_F(WindowProc, KeySequences)
{
    for (const KeySequence& sequence : key_sequences) {
        SCOPED_TRACE(sequence.name);
        g_window.shift_flag = g_window.ctrl_flag = 0;
        int index = 0;
        for (const KeyStep& step : sequence.steps) {
            SCOPED_TRACE(index++);
            consume();
            send(step.message, step.virtual_key, 1);
            EXPECT_EQ(slot(), step.slot);
        }
    }
}

struct MoveCase {
    uintptr_t key_state;
    const char* slot;
};

TEST_F(WindowProc, PointerMovesPostOnlyWithExactlyOneButton)
{
    const MoveCase cases[] = {
        {0, "none"},
        {MK_LBUTTON, "12 50,60 b1 k0 e1023"},
        {MK_RBUTTON, "12 50,60 b4 k0 e1023"},
        {MK_MBUTTON, "12 50,60 b2 k0 e1023"},
        {MK_LBUTTON | MK_RBUTTON, "none"},
        {MK_LBUTTON | MK_MBUTTON, "none"},
        {MK_LBUTTON | MK_SHIFT, "none"},
        {MK_RBUTTON | MK_CONTROL, "none"},
        {MK_SHIFT, "none"},
        {MK_XBUTTON1, "none"},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.key_state);
        consume();
        send(WM_MOUSEMOVE, c.key_state, at(50, 60));
        EXPECT_EQ(slot(), c.slot);
    }
}

struct WheelCase {
    const char* name;
    int32_t screen_x;
    int32_t screen_y;
    int32_t turn;
    const char* slot;
};

// The window's client area starts at screen (100, 50); the wheel gives screen positions.
TEST_F(WindowProc, WheelTakesTheScreenPositionAndTheSignOfTheTurn)
{
    g_fake.window_left = 100;
    g_fake.window_top = 50;
    const WheelCase cases[] = {
        {"away", 130, 90, WHEEL_DELTA, "8 30,40 b8 k0 e1023"},
        {"toward", 130, 90, -WHEEL_DELTA, "8 30,40 b16 k0 e1023"},
        {"three notches, one event", 130, 90, 3 * WHEEL_DELTA, "8 30,40 b8 k0 e1023"},
        {"fine turn", 130, 90, -1, "8 30,40 b16 k0 e1023"},
        {"no turn", 130, 90, 0, "8 30,40 b0 k0 e1023"},
        {"left of the area", 20, 90, WHEEL_DELTA, "8 0,40 b8 k0 e1023"},
        {"above the area", 130, 10, WHEEL_DELTA, "8 30,0 b8 k0 e1023"},
        {"above and left", 0, 0, -WHEEL_DELTA, "8 0,0 b16 k0 e1023"},
        {"last pixel", 739, 349, WHEEL_DELTA, "8 639,299 b8 k0 e1023"},
        {"below the area", 130, 350, WHEEL_DELTA, "none"},
        {"right of the area", 740, 90, WHEEL_DELTA, "none"},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.name);
        consume();
        send(WM_MOUSEWHEEL, wheel_word(c.turn, MK_SHIFT), at(c.screen_x, c.screen_y));
        EXPECT_EQ(slot(), c.slot);
    }
}

// A screen x left of the primary monitor is packed as a large unsigned value, so it
// converts to a client x past the right edge and posts nothing.
TEST_F(WindowProc, WheelWithANegativeScreenXPostsNothing)
{
    send(WM_MOUSEWHEEL, wheel_word(WHEEL_DELTA), at(-5, 10));
    EXPECT_EQ(slot(), "none");
}

}  // namespace
