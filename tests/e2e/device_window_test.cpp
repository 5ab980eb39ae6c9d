// The device layer in a real X server, through device_probe: the window it opens, the
// pixels it shows, and real input turned into the Events of the queue.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

E2eOptions probe_options(const std::string& prop_config = "", bool present_once = false)
{
    E2eOptions options;
    options.program = DEVICE_PROBE_PATH;
    options.prop_config = prop_config;
    if (present_once)
        options.environment.emplace_back("PROBE_PRESENT", "once");
    return options;
}

// Pixels of the screenshot that differ from the probe's pattern (red x, green y, blue
// (x + y) / 4, each to 8 bits); the first few are reported.
int pattern_mismatches(const Picture& shot)
{
    int wrong = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const uint32_t expected = (x & 0xFF) << 16 | (y & 0xFF) << 8 | (((x + y) / 4) & 0xFF);
            if (shot.at(x, y) != expected && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << shot.at(x, y) << " not " << expected;
        }
    return wrong;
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
    void open(const std::string& prop_config = "", bool present_once = false)
    {
        run = std::make_unique<E2eRun>(probe_options(prop_config, present_once));
        ASSERT_TRUE(run->start());
        ASSERT_NE(run->find_window(), 0u) << run->describe();
        ASSERT_TRUE(run->wait_for_output("ready\n")) << run->describe();
    }
    // One input and the event it posts, or "" for an input that posts nothing.
    struct Step {
        std::function<void()> input;
        std::string event;
    };
    // Gives the inputs in order, waiting after each posting one until the probe has
    // printed it, so that each event comes from its own input; then compares all events
    // printed.
    void play(const std::vector<Step>& steps)
    {
        std::vector<std::string> expected;
        for (const Step& step : steps) {
            step.input();
            if (step.event.empty())
                continue;
            expected.push_back(step.event);
            e2e_wait([&] { return probe_events(*run).size() >= expected.size(); }, 3s);
        }
        expect_printed(expected);
    }
    // Waits for the expected events and a moment longer for any surplus, then compares.
    void expect_printed(const std::vector<std::string>& expected)
    {
        e2e_wait([&] { return probe_events(*run).size() >= expected.size(); }, 3s);
        e2e_wait([&] { return probe_events(*run).size() > expected.size(); }, 200ms);
        EXPECT_EQ(probe_events(*run), expected) << run->describe();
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

TEST_F(DeviceWindow, ScreenshotShowsThePresentedPixelsExactly)
{
    open();
    const std::optional<Picture> shot = run->screenshot_picture();
    ASSERT_TRUE(shot) << run->describe();
    ASSERT_EQ(shot->width, 640);
    ASSERT_EQ(shot->height, 300);
    EXPECT_EQ(pattern_mismatches(*shot), 0) << run->describe();
}

// Presenting only once, the window shows the pattern again after being hidden only if
// the exposure came back as a repaint.
TEST_F(DeviceWindow, HiddenPartsAreRepaintedOnExposure)
{
    open("", true);
    ASSERT_TRUE(run->obscure());
    ASSERT_TRUE(e2e_wait(
        [&] {
            const std::optional<Picture> shot = run->screenshot_picture();
            return shot && shot->at(320, 150) == ((320 & 0xFFu) << 16 | 150u << 8 | 470u / 4);
        },
        3s))
        << run->describe();
    const std::optional<Picture> shot = run->screenshot_picture();
    ASSERT_TRUE(shot);
    EXPECT_EQ(pattern_mismatches(*shot), 0) << run->describe();
}

TEST_F(DeviceWindow, KeysCarryTheEngineCodesAndModifiers)
{
    open();
    E2eRun& r = *run;
    play({
        {[&] { r.key_down("Escape"); }, "10 0,0 b0 k27 e1023"},
        {[&] { r.key_up("Escape"); }, "11 0,0 b0 k27 e1023"},
        {[&] { r.key_down("shift"); }, ""},
        {[&] { r.key_down("a"); }, "10 0,0 b0 k609 e1023"},
        {[&] { r.key_up("a"); }, "11 0,0 b0 k609 e1023"},
        {[&] { r.key_up("shift"); }, ""},
        {[&] { r.key_down("ctrl"); }, ""},
        {[&] { r.key_down("shift"); }, ""},
        {[&] { r.key_down("Up"); }, "10 0,0 b0 k1800 e1023"},
        {[&] { r.key_up("Up"); }, "11 0,0 b0 k1800 e1023"},
        {[&] { r.key_up("shift"); }, ""},
        {[&] { r.key_up("ctrl"); }, ""},
        {[&] { r.key("F9"); }, ""},
        {[&] { r.key_down("Return"); }, "10 0,0 b0 k10 e1023"},
        {[&] { r.key_up("Return"); }, "11 0,0 b0 k10 e1023"},
        {[&] { r.key_down("BackSpace"); }, "10 0,0 b0 k127 e1023"},
        {[&] { r.key_up("BackSpace"); }, "11 0,0 b0 k127 e1023"},
        {[&] { r.key_down("alt"); }, ""},
        {[&] { r.key("q"); }, ""},
        {[&] { r.key_up("alt"); }, ""},
        {[&] { r.key_down("Next"); }, "10 0,0 b0 k273 e1023"},
        {[&] { r.key_up("Next"); }, "11 0,0 b0 k273 e1023"},
    });
}

TEST_F(DeviceWindow, ButtonsWheelAndDrags)
{
    open();
    E2eRun& r = *run;
    play({
        {[&] { r.mouse_move(10, 20); }, ""},
        {[&] { r.button_down(1); }, "8 10,20 b1 k0 e1023"},
        {[&] { r.button_up(1); }, "9 10,20 b1 k0 e1023"},
        {[&] { r.mouse_move(600, 250); }, ""},
        {[&] { r.button_down(3); }, "8 600,250 b4 k0 e1023"},
        {[&] { r.button_up(3); }, "9 600,250 b4 k0 e1023"},
        {[&] { r.button_down(2); }, "8 600,250 b2 k0 e1023"},
        {[&] { r.button_up(2); }, "9 600,250 b2 k0 e1023"},
        {[&] { r.wheel(30, 40, 1); }, "8 30,40 b8 k0 e1023"},
        {[&] { r.wheel(30, 40, -1); }, "8 30,40 b16 k0 e1023"},
        {[&] { r.mouse_move(100, 100); }, ""},
        {[&] { r.button_down(1); }, "8 100,100 b1 k0 e1023"},
        {[&] { r.mouse_move(100, 120); }, "12 100,120 b1 k0 e1023"},
        {[&] { r.mouse_move(100, 140); }, "12 100,140 b1 k0 e1023"},
        {[&] { r.button_up(1); }, "9 100,140 b1 k0 e1023"},
        {[&] { r.button_down(3); }, "8 100,140 b4 k0 e1023"},
        {[&] { r.mouse_move(90, 130); }, "12 90,130 b4 k0 e1023"},
        {[&] { r.button_up(3); }, "9 90,130 b4 k0 e1023"},
    });
}

// Inputs quicker than the probe's passes all reach the queue: an instant click gives its
// press and its release, a burst of wheel notches 5 ms apart one event a notch.
TEST_F(DeviceWindow, TapsAndWheelBurstsArriveWhole)
{
    open();
    run->click(30, 40, 3);
    ASSERT_EQ(e2e_command({"xdotool", "click", "--repeat", "10", "--delay", "5", "5"}), 0);
    std::vector<std::string> expected = {"8 30,40 b4 k0 e1023", "9 30,40 b4 k0 e1023"};
    expected.insert(expected.end(), 10, "8 30,40 b16 k0 e1023");
    expect_printed(expected);
}

// SDL releases the keys held when the window loses the focus and presses again those
// still held when it comes back, so Shift let go in another window does not stick.
TEST_F(DeviceWindow, ShiftFollowsTheKeyboardAcrossAFocusChange)
{
    open();
    E2eRun& r = *run;
    play({
        {[&] { r.key_down("shift"); }, ""},
        {[&] { r.focus_away(); }, ""},
        {[&] { r.key_up("shift"); }, ""},
        {[&] { r.focus_back(); }, ""},
        {[&] { r.key_down("Down"); }, "10 0,0 b0 k265 e1023"},
        {[&] { r.key_up("Down"); }, "11 0,0 b0 k265 e1023"},
        {[&] { r.focus_away(); }, ""},
        {[&] { r.key_down("shift"); }, ""},
        {[&] { r.focus_back(); }, ""},
        {[&] { r.key_down("Down"); }, "10 0,0 b0 k777 e1023"},
        {[&] { r.key_up("Down"); }, "11 0,0 b0 k777 e1023"},
        {[&] { r.key_up("shift"); }, ""},
    });
}

// Moves with no button, with two, or with Shift held post nothing.
TEST_F(DeviceWindow, MovesWithoutExactlyOneButtonPostNothing)
{
    open();
    E2eRun& r = *run;
    play({
        {[&] { r.mouse_move(50, 50); }, ""},
        {[&] { r.mouse_move(60, 60); }, ""},
        {[&] { r.button_down(1); }, "8 60,60 b1 k0 e1023"},
        {[&] { r.button_down(3); }, "8 60,60 b4 k0 e1023"},
        {[&] { r.mouse_move(70, 70); }, ""},
        {[&] { r.button_up(3); }, "9 70,70 b4 k0 e1023"},
        {[&] { r.key_down("shift"); }, ""},
        {[&] { r.mouse_move(80, 80); }, ""},
        {[&] { r.key_up("shift"); }, ""},
        {[&] { r.mouse_move(90, 90); }, "12 90,90 b1 k0 e1023"},
        {[&] { r.button_up(1); }, "9 90,90 b1 k0 e1023"},
    });
}

// The window does not capture the pointer: moves outside the client area and the
// release there post nothing.
TEST_F(DeviceWindow, ButtonReleasedOutsideTheWindowPostsNothing)
{
    open();
    E2eRun& r = *run;
    play({
        {[&] { r.mouse_move(50, 50); }, ""},
        {[&] { r.button_down(1); }, "8 50,50 b1 k0 e1023"},
        {[&] { r.mouse_move(700, 50); }, ""},
        {[&] { r.mouse_move(700, 400); }, ""},
        {[&] { r.button_up(1); }, ""},
        {[&] { r.mouse_move(60, 60); }, ""},
        {[&] { r.key_down("Home"); }, "10 0,0 b0 k270 e1023"},
        {[&] { r.key_up("Home"); }, "11 0,0 b0 k270 e1023"},
    });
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
