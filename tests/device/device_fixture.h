// A started device on the fake window back end, in a fresh working directory.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/prop.h"
#include "device/device.h"
#include "device/window.h"
#include "support/temp_dir.h"
#include "window_fake.h"

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override { fake_window_reset(); }
    void TearDown() override
    {
        if (device.started)
            device_stop(&device);
    }

    // Reads config as the property file (none when empty) and starts the device.
    void start(const std::string& config = "", const char* title = "Wellnote #1 (2006)")
    {
        if (!config.empty())
            write_file("prop_config", config);
        prop_read("prop_config");
        device_start(title, &device);
    }

    intptr_t send(uint32_t message, uintptr_t w = 0, intptr_t l = 0)
    {
        return window_proc(&fake_window_handle, message, w, l);
    }

    // The queued events, oldest first, each a readable tuple (type, x, y, buttons, key,
    // extra) and "; " between them; "none" when the queue is empty.
    std::string slot() const
    {
        if (device.event_count == 0)
            return "none";
        std::string text;
        for (int32_t i = 0; i < device.event_count; ++i) {
            const Event& e = device.event[i];
            text += (i ? "; " : "") + std::to_string(e.type) + " " + std::to_string(e.x) + "," +
                    std::to_string(e.y) + " b" + std::to_string(e.buttons) + " k" + std::to_string(e.key) + " e" +
                    std::to_string(e.extra);
        }
        return text;
    }

    // Empties the queue, as the main loop does after handling it.
    void consume() { device.event_count = 0; }

    TempWorkDir dir;
    Device device{};
};
