// The device layer in a real X server, through device_probe: the window it opens, the
// pixels it shows, and real input turned into the Events of the slot.
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

E2eOptions probe_options(const std::string& prop_config = "")
{
    E2eOptions options;
    options.program = DEVICE_PROBE_PATH;
    options.prop_config = prop_config;
    return options;
}

// The events the probe printed, in order.
std::vector<std::string> probe_events(const E2eRun& run)
{
    std::vector<std::string> events;
    std::istringstream in(run.output());
    for (std::string line; std::getline(in, line);)
        if (line.rfind("event ", 0) == 0)
            events.push_back(line.substr(6));
    return events;
}

class DeviceWindow : public ::testing::Test {
protected:
    void open(const std::string& prop_config = "")
    {
        run = std::make_unique<E2eRun>(probe_options(prop_config));
        ASSERT_TRUE(run->start());
        ASSERT_NE(run->find_window(), 0u) << run->describe();
        ASSERT_TRUE(run->wait_for_output("ready\n")) << run->describe();
    }
    // Sends input and waits for the probe to print this many events in all.
    std::vector<std::string> events_after(size_t count)
    {
        e2e_wait([&] { return probe_events(*run).size() >= count; }, 3s);
        return probe_events(*run);
    }
    std::unique_ptr<E2eRun> run;
};

TEST_F(DeviceWindow, WindowHasTheClassTheTitleAndTheClientSizeAtTheTopLeft)
{
    open();
    int x = -1, y = -1, width = 0, height = 0;
    ASSERT_TRUE(run->client_geometry(&x, &y, &width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 300);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(run->window_class(), "OmbrelEngine");
    int icon_width = 0, icon_height = 0;
    EXPECT_TRUE(run->icon_size(&icon_width, &icon_height));
    EXPECT_EQ(icon_width, 32);
    EXPECT_EQ(icon_height, 32);
}

TEST_F(DeviceWindow, PropertiesSetTheClientSize)
{
    open("width 800\nheight 600\n@");
    int x, y, width = 0, height = 0;
    ASSERT_TRUE(run->client_geometry(&x, &y, &width, &height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
}

// The probe's pattern: red x, green y, blue (x + y) / 4, each to 8 bits.
TEST_F(DeviceWindow, ScreenshotShowsThePresentedPixelsExactly)
{
    open();
    const std::optional<E2ePicture> shot = run->screenshot_picture();
    ASSERT_TRUE(shot) << run->describe();
    ASSERT_EQ(shot->width, 640);
    ASSERT_EQ(shot->height, 300);
    int wrong = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint32_t expected = (x & 0xFF) << 16 | (y & 0xFF) << 8 | (((x + y) / 4) & 0xFF);
            if (shot->at(x, y) != expected && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << shot->at(x, y) << " not " << expected;
        }
    EXPECT_EQ(wrong, 0) << run->describe();
}

TEST_F(DeviceWindow, KeysCarryTheEngineCodesAndModifiers)
{
    open();
    run->key_down("Escape");
    run->key_up("Escape");
    run->key_down("shift");
    run->key_down("a");
    run->key_up("a");
    run->key_up("shift");
    run->key_down("ctrl");
    run->key_down("shift");
    run->key_down("Up");
    run->key_up("Up");
    run->key_up("shift");
    run->key_up("ctrl");
    run->key_down("F9");
    run->key_up("F9");
    run->key_down("Return");
    run->key_up("Return");
    run->key_down("BackSpace");
    run->key_up("BackSpace");
    const std::vector<std::string> expected = {
        "10 0,0 b0 k27 e1023",   "11 0,0 b0 k27 e1023",   "10 0,0 b0 k609 e1023", "11 0,0 b0 k609 e1023",
        "10 0,0 b0 k1800 e1023", "11 0,0 b0 k1800 e1023", "10 0,0 b0 k10 e1023",  "11 0,0 b0 k10 e1023",
        "10 0,0 b0 k127 e1023",  "11 0,0 b0 k127 e1023",
    };
    EXPECT_EQ(events_after(expected.size()), expected) << run->describe();
}

TEST_F(DeviceWindow, ButtonsWheelAndDrags)
{
    open();
    run->mouse_move(10, 20);
    run->button_down(1);
    run->button_up(1);
    run->mouse_move(600, 250);
    run->button_down(3);
    run->button_up(3);
    run->wheel(30, 40, 1);
    run->wheel(30, 40, -1);
    run->drag(100, 100, 100, 140, 1, 2);
    const std::vector<std::string> expected = {
        "8 10,20 b1 k0 e1023",   "9 10,20 b1 k0 e1023",   "8 600,250 b4 k0 e1023", "9 600,250 b4 k0 e1023",
        "8 30,40 b8 k0 e1023",   "8 30,40 b16 k0 e1023",  "8 100,100 b1 k0 e1023", "12 100,120 b1 k0 e1023",
        "12 100,140 b1 k0 e1023", "9 100,140 b1 k0 e1023",
    };
    EXPECT_EQ(events_after(expected.size()), expected) << run->describe();
}

// Moves with no button, or with two, post nothing; a button let go outside the window
// posts no release.
TEST_F(DeviceWindow, MovesWithoutExactlyOneButtonPostNothing)
{
    open();
    run->mouse_move(50, 50);
    run->mouse_move(60, 60);
    run->button_down(1);
    run->button_down(3);
    run->mouse_move(70, 70);
    run->button_up(3);
    run->button_up(1);
    const std::vector<std::string> expected = {"8 60,60 b1 k0 e1023", "8 60,60 b4 k0 e1023",
                                               "9 70,70 b4 k0 e1023", "9 70,70 b1 k0 e1023"};
    EXPECT_EQ(events_after(expected.size()), expected) << run->describe();
}

// The window does not capture the pointer: moves outside the client area and the
// release there post nothing.
TEST_F(DeviceWindow, ButtonReleasedOutsideTheWindowPostsNothing)
{
    open();
    run->mouse_move(50, 50);
    run->button_down(1);
    run->mouse_move(700, 50);
    run->mouse_move(700, 400);
    run->button_up(1);
    run->mouse_move(60, 60);
    run->key_down("Home");
    const std::vector<std::string> expected = {"8 50,50 b1 k0 e1023", "10 0,0 b0 k270 e1023"};
    EXPECT_EQ(events_after(expected.size()), expected) << run->describe();
}

TEST_F(DeviceWindow, CloseRequestOfTheWindowManagerEndsTheRun)
{
    open();
    ASSERT_TRUE(run->close_window());
    EXPECT_EQ(run->wait_exit(), 0) << run->describe();
    EXPECT_NE(run->output().find("closed\n"), std::string::npos);
    EXPECT_FALSE(run->file_exists("mem_dynamic"));
}

TEST_F(DeviceWindow, TerminateAndInterruptCloseTheWindow)
{
    for (int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number);
        open();
        ASSERT_TRUE(run->signal(signal_number));
        EXPECT_EQ(run->wait_exit(), 0) << run->describe();
        EXPECT_NE(run->output().find("closed\n"), std::string::npos);
        EXPECT_FALSE(run->window_exists());
    }
}

}  // namespace
