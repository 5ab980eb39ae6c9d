// Device start and stop, the bitmap information, the pump and the close request, on the
// fake window back end.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/mem.h"
#include "core/message_box.h"
#include "device/window_ops.h"
#include "device_fixture.h"

namespace {

// log.txt without its "N: " prefixes.
std::vector<std::string> log_texts()
{
    std::vector<std::string> texts;
    std::istringstream in(read_file("log.txt"));
    for (std::string line; std::getline(in, line);)
        texts.push_back(line.substr(line.find(": ") + 2));
    return texts;
}

uint32_t read_u32(const uint8_t* at) { return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24; }
uint16_t read_u16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

using DeviceStart = DeviceTest;

TEST_F(DeviceStart, DefaultSizeLogLinesAndWindow)
{
    device.exit_flag = 1;
    device.event_count = 1;
    device.event_dropped = 7;
    start();
    const std::vector<std::string> expected = {"MAIN: device start", "MAIN: screenX = 640", "MAIN: screenY = 300",
                                               "MAIN: creating g_screen", "MAIN: set palette"};
    EXPECT_EQ(log_texts(), expected);
    EXPECT_EQ(device.screen_width, 640);
    EXPECT_EQ(device.screen_height, 300);
    EXPECT_EQ(device.started, 1);
    EXPECT_EQ(device.exit_flag, 0);
    EXPECT_EQ(device.event_count, 0);
    EXPECT_EQ(device.event_dropped, 0);
    ASSERT_NE(device.event, nullptr);
    EXPECT_EQ(mem_dynamic_head()->size, DEVICE_EVENT_QUEUE_SIZE * sizeof(Event)) << "the queue, the newest block";
    ASSERT_NE(device.screen, nullptr);
    EXPECT_EQ(device.dc, &g_fake);

    EXPECT_EQ(g_fake.class_name, "OmbrelEngine");
    EXPECT_EQ(g_fake.class_style, 0x23u);
    EXPECT_EQ(g_fake.callback, &window_proc);
    EXPECT_EQ(g_fake.icon_resource, 101);
    EXPECT_EQ(g_fake.title, "Wellnote #1 (2006)");
    EXPECT_EQ(g_fake.style, 0x80000u);
    EXPECT_EQ(g_fake.x, 0);
    EXPECT_EQ(g_fake.y, 0);
    EXPECT_EQ(g_fake.client_width, 640);
    EXPECT_EQ(g_fake.client_height, 300);
    EXPECT_EQ(g_fake.shown, 1);
    EXPECT_EQ(g_fake.show_command, device.show_command);
}

TEST_F(DeviceStart, NullTitleKeepsTheDefaultTitle)
{
    start("", nullptr);
    EXPECT_EQ(g_fake.title, "OmbrelEngine_win32");
}

TEST_F(DeviceStart, PropertiesSetTheClientAndScreenSize)
{
    start("width 800\nheight 600\n@");
    EXPECT_EQ(g_fake.client_width, 800);
    EXPECT_EQ(g_fake.client_height, 600);
    EXPECT_EQ(device.screen_width, 800);
    EXPECT_EQ(device.screen_height, 600);
    EXPECT_EQ(mem_dynamic_head()->next->size, 800u * 600u * 4u);  // the screen, older than the queue
    EXPECT_EQ(static_cast<int32_t>(read_u32(device.bitmap_info + 8)), -600);
    const std::vector<std::string> log = log_texts();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[1], "MAIN: screenX = 800");
    EXPECT_EQ(log[2], "MAIN: screenY = 600");
}

// Sizes the platform cannot make (0) or whose screen would not fit a 32-bit byte count
// keep the default; one property alone changes one side.
TEST_F(DeviceStart, UnusableSizesKeepTheDefault)
{
    start("width 0\nheight 99999999\n@");
    EXPECT_EQ(device.screen_width, 640);
    EXPECT_EQ(device.screen_height, 300);
    device_stop(&device);
    device = Device{};
    fake_window_reset();
    start("height 16384\n@");
    EXPECT_EQ(device.screen_width, 640);
    EXPECT_EQ(device.screen_height, 16384);
}

// The window procedure runs during creation (create, size, paint) before the screen
// and its size exist; nothing is drawn and nothing posted then.
TEST_F(DeviceStart, MessagesDuringCreationDrawAndPostNothing)
{
    start();
    EXPECT_TRUE(g_fake.presents.empty());
    EXPECT_EQ(device.event_count, 0);
}

TEST_F(DeviceStart, ScreenStartsBlackEvenInReusedMemory)
{
    start("width 16\nheight 8\n@");
    std::memset(device.screen, 0xAB, 16 * 8 * 4);
    device_stop(&device);
    device = Device{};
    fake_window_reset();
    start("width 16\nheight 8\n@");
    for (int i = 0; i < 16 * 8; ++i)
        ASSERT_EQ(device.screen[i], 0u) << i;
}

TEST_F(DeviceStart, BitmapInformation)
{
    start("width 320\nheight 200\n@");
    const uint8_t* info = device.bitmap_info;
    EXPECT_EQ(read_u32(info + 0), 40u);
    EXPECT_EQ(read_u32(info + 4), 320u);
    EXPECT_EQ(static_cast<int32_t>(read_u32(info + 8)), -200);
    EXPECT_EQ(read_u16(info + 12), 1);
    EXPECT_EQ(read_u16(info + 14), 32);
    for (int offset = 16; offset < 40; offset += 4)
        EXPECT_EQ(read_u32(info + offset), 0u) << offset;

    struct Entry {
        int index;
        uint8_t blue, green, red;
    };
    const Entry entries[] = {{0, 63, 0, 0},      {1, 63, 0, 63},     {7, 63, 0, 255},  {8, 63, 63, 0},
                             {9, 63, 63, 63},    {56, 63, 255, 0},   {64, 127, 0, 0},  {128, 191, 0, 0},
                             {192, 255, 0, 0},   {83, 127, 95, 127}, {255, 255, 255, 255}};
    for (const Entry& e : entries) {
        const uint8_t* quad = info + 40 + 4 * e.index;
        EXPECT_EQ(quad[0], e.blue) << e.index;
        EXPECT_EQ(quad[1], e.green) << e.index;
        EXPECT_EQ(quad[2], e.red) << e.index;
        EXPECT_EQ(quad[3], 0) << e.index;
    }
    for (int offset = 40 + 4 * 256; offset < DEVICE_BITMAP_INFO_SIZE; ++offset)
        ASSERT_EQ(info[offset], 0) << offset;
}

TEST_F(DeviceStart, StopReleasesTheQueueAndTheScreen)
{
    start();
    ASSERT_TRUE(std::filesystem::exists("mem_dynamic"));
    device_stop(&device);
    EXPECT_EQ(mem_dynamic_head(), nullptr);
    EXPECT_FALSE(std::filesystem::exists("mem_dynamic"));
    EXPECT_EQ(device.screen, nullptr);
    EXPECT_EQ(device.event, nullptr);
    // A stray message after stop finds no queue and no screen.
    window_proc(&fake_window_handle, WM_KEYDOWN, VK_ESCAPE, 1);
    window_proc(&fake_window_handle, WM_PAINT, 0, 0);
    EXPECT_EQ(device.event_count, 0);
    EXPECT_TRUE(g_fake.presents.empty());
}

// Without a window nothing could close the run, so it ends as if closed.
TEST_F(DeviceStart, FailedWindowCreationEndsTheRun)
{
    g_fake.create_fails = true;
    start();
    EXPECT_EQ(device.exit_flag, 1);
    EXPECT_EQ(g_fake.shown, 0);
    EXPECT_EQ(device.dc, nullptr);
    EXPECT_EQ(device_pump(), 0);
    device_present(&device);
    ASSERT_EQ(g_fake.presents.size(), 1u);
    EXPECT_EQ(g_fake.presents[0].dc, nullptr);
}

TEST_F(DeviceStart, KeyMessagesBeforeTheScreenSizeIsSetPostNothing)
{
    Event queue[DEVICE_EVENT_QUEUE_SIZE]{};
    device.event = queue;
    g_window.device = &device;
    key_map_init(&device);
    window_proc(&fake_window_handle, WM_KEYDOWN, VK_ESCAPE, 1);
    window_proc(&fake_window_handle, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(device.event_count, 0);
    device.screen_width = 640;
    window_proc(&fake_window_handle, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_EQ(device.event_count, 0);
    device.screen_height = 300;
    window_proc(&fake_window_handle, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_EQ(device.event_count, 1);
    EXPECT_EQ(queue[0].key, KEY_ESCAPE);
}

TEST_F(DeviceStart, PresentHandsTheWholeScreenOver)
{
    start();
    device.screen[0] = rgb_pack(1, 2, 3);
    device_present(&device);
    ASSERT_EQ(g_fake.presents.size(), 1u);
    EXPECT_EQ(g_fake.presents[0].dc, device.dc);
    EXPECT_EQ(g_fake.presents[0].pixels, device.screen);
    EXPECT_EQ(g_fake.presents[0].width, 640);
    EXPECT_EQ(g_fake.presents[0].height, 300);
    EXPECT_EQ(g_fake.presents[0].bitmap_info, device.bitmap_info);
}

using DevicePresent = DeviceTest;

// Frames drawn into the window's offered pixels show as those drawn into the device's own
// screen and copied: the same picture at every present while the offer comes, goes (a
// size change) and moves to other pixels, a repaint between frames included. Each frame
// changes what the screen holds, as the overlay does, so a picture lost in a move shows.
TEST_F(DevicePresent, OfferedWindowPixelsShowTheFramesOfTheCopiedScreen)
{
    enum Offer { NONE, FIRST, SECOND };
    const Offer schedule[] = {NONE, FIRST, FIRST, NONE, SECOND, SECOND, FIRST, NONE, NONE, SECOND};
    const size_t pixels = 640 * 300;
    std::vector<uint32_t> first(pixels, 0xDEAD), second(pixels, 0xBEEF);
    const auto offered = [&](Offer offer) {
        return offer == FIRST ? first.data() : offer == SECOND ? second.data() : nullptr;
    };
    const auto run = [&](bool offering) {
        fake_window_reset();
        start();
        std::vector<std::vector<uint32_t>> shown;
        for (size_t step = 0; step < std::size(schedule); ++step) {
            SCOPED_TRACE(testing::Message() << (offering ? "offered" : "copied") << ", frame " << step);
            g_fake.surface = offering ? offered(schedule[step]) : nullptr;
            for (size_t n = 0; n < pixels; ++n)
                device.screen[n] = device.screen[n] * 31 + uint32_t(n ^ step);
            device_present(&device);
            if (step == 5)
                send(WM_PAINT);
            const uint32_t* drawn_into = g_fake.surface ? g_fake.surface : device.screen_block;
            EXPECT_EQ(g_fake.presents.back().pixels, drawn_into);
            EXPECT_EQ(device.screen, drawn_into);
        }
        for (const FakePresent& present : g_fake.presents)
            shown.push_back(present.picture);
        // Closing gives the screen back to the device's own block, picture and all.
        const std::vector<uint32_t> last(device.screen, device.screen + pixels);
        send(WM_CLOSE);
        EXPECT_EQ(device.screen, device.screen_block);
        EXPECT_EQ(std::vector<uint32_t>(device.screen, device.screen + pixels), last);
        device_stop(&device);
        return shown;
    };
    const std::vector<std::vector<uint32_t>> copied = run(false);
    const std::vector<std::vector<uint32_t>> drawn = run(true);
    ASSERT_EQ(copied.size(), std::size(schedule) + 1);
    ASSERT_EQ(drawn.size(), copied.size());
    for (size_t i = 0; i < copied.size(); ++i)
        EXPECT_TRUE(drawn[i] == copied[i]) << "present " << i;
}

using DevicePump = DeviceTest;

TEST_F(DevicePump, DispatchesEverythingWaitingAndStopsAtQuit)
{
    start();
    g_fake.queue = {{&fake_window_handle, WM_KEYDOWN, 'A', 1},
                    {&fake_window_handle, WM_KEYDOWN, 'B', 1},
                    {nullptr, WM_QUIT, 0, 0},
                    {&fake_window_handle, WM_KEYDOWN, 'C', 1}};
    EXPECT_EQ(device_pump(), 1);
    EXPECT_EQ(slot(), "10 0,0 b0 k97 e1023; 10 0,0 b0 k98 e1023");
    ASSERT_EQ(g_fake.queue.size(), 1u);
    EXPECT_EQ(g_fake.queue[0].w, uintptr_t{'C'});
    EXPECT_EQ(device_pump(), 0);
    EXPECT_EQ(slot(), "10 0,0 b0 k97 e1023; 10 0,0 b0 k98 e1023; 10 0,0 b0 k99 e1023")
        << "the inputs not yet handled stay, the new one behind them";
    EXPECT_TRUE(g_fake.queue.empty());
    EXPECT_EQ(device_pump(), 0);
}

// Closing: default handling destroys, WM_DESTROY sets the flag and posts quit, and the
// same pump takes the quit message.
TEST_F(DevicePump, ClosingTheWindowEndsInOnePump)
{
    start();
    g_fake.queue = {{&fake_window_handle, WM_CLOSE, 0, 0}};
    EXPECT_EQ(device_pump(), 1);
    EXPECT_EQ(device.exit_flag, 1);
}

TEST_F(DevicePump, CloseRequestTakesTheCloseBoxRoad)
{
    start();
    device_request_close();
    EXPECT_EQ(device.exit_flag, 0);
    g_fake.queue = {{&fake_window_handle, WM_KEYDOWN, 'A', 1}};
    EXPECT_EQ(device_pump(), 1);
    EXPECT_EQ(device.exit_flag, 1);
    ASSERT_FALSE(g_fake.defaults.empty());
    EXPECT_EQ(g_fake.defaults[0].message, WM_CLOSE);
    // The request is taken once; the destroyed window is not closed again.
    g_fake.defaults.clear();
    device_request_close();
    EXPECT_EQ(device_pump(), 0);
    EXPECT_TRUE(g_fake.defaults.empty());
}

TEST_F(DevicePump, CloseRequestedBeforeTheWindowExistsWaitsForIt)
{
    device_request_close();
    EXPECT_EQ(device_pump(), 0);
    start();
    EXPECT_EQ(device.exit_flag, 0);
    EXPECT_EQ(device_pump(), 1);
    EXPECT_EQ(device.exit_flag, 1);
}

using DeviceMessageBox = DeviceTest;

// Device start installs the back end's box as the program's; before any start, and for a
// back end without one, the line goes to standard error.
TEST_F(DeviceMessageBox, DeviceStartInstallsTheBackEndsBox)
{
    message_box_set(nullptr);
    testing::internal::CaptureStderr();
    message_box_show("Harmalt Error", "before the window");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Harmalt Error: before the window\n");
    start();
    testing::internal::CaptureStderr();
    message_box_show("Harmalt Error", "no sound");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(g_fake.message_boxes, std::vector<std::string>{"Harmalt Error|no sound"});
}

TEST_F(DeviceMessageBox, BackEndWithoutABoxWritesTheLineToStandardError)
{
    start();
    device_stop(&device);
    device = Device{};
    fake_window_reset();
    window_ops = &fake_window_ops_required;
    start();
    testing::internal::CaptureStderr();
    message_box_show("Harmalt Error", "DSound: DirectSoundCreate error");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Harmalt Error: DSound: DirectSoundCreate error\n");
    EXPECT_TRUE(g_fake.message_boxes.empty()) << "the earlier back end's box is gone";
}

// A back end that fills only the required entries: every empty one takes its default.
class WindowOpsDefaults : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        window_ops = &fake_window_ops_required;
        start();
    }
};

TEST_F(WindowOpsDefaults, TheWindowIsItsOwnDrawingContextAndNeedsNoShowing)
{
    EXPECT_EQ(g_fake.shown, 0);
    EXPECT_EQ(device.dc, &fake_window_handle);
    EXPECT_EQ(device.exit_flag, 0);
}

TEST_F(WindowOpsDefaults, UpdateHasTheWindowProcedurePaintAtOnce)
{
    g_fake.presents.clear();
    window_ops_update(&fake_window_handle);
    ASSERT_EQ(g_fake.presents.size(), 1u);
    EXPECT_EQ(g_fake.presents[0].dc, device.dc);
    EXPECT_EQ(g_fake.presents[0].pixels, device.screen);
}

TEST_F(WindowOpsDefaults, RepaintsNeedNoBracket)
{
    g_fake.presents.clear();
    EXPECT_EQ(send(WM_PAINT), 0);
    EXPECT_EQ(send(WM_SIZE), 0);
    EXPECT_EQ(g_fake.presents.size(), 2u);
    EXPECT_EQ(g_fake.begin_paints, 0);
    EXPECT_EQ(g_fake.end_paints, 0);
}

// Without a conversion the wheel's screen position is taken as the client position.
TEST_F(WindowOpsDefaults, WheelPositionsNeedNoConversion)
{
    g_fake.window_left = 100;
    g_fake.window_top = 50;
    send(WM_MOUSEWHEEL, uintptr_t{WHEEL_DELTA} << 16, window_pack_position(30, 40));
    EXPECT_EQ(slot(), "8 30,40 b8 k0 e1023");
}

}  // namespace
