// The main loop's event table: what an Event does to the scroll, the drag, the scroll
// keys and the page. Called by the main loop for each queued Event, oldest first.
#pragma once
#include <cstdint>

#include "device/device.h"

constexpr float KEY_SPEED_LINE = 80.0f;   // Up and Down, pixels per second
constexpr float KEY_SPEED_PAGE = 140.0f;  // Page Up and Page Down
constexpr float WHEEL_STEP = 32.0f;

// The reader's switches while reading: M stills the water and the background or lets them
// move again, C lays the plain ground under the page or takes it away. A letter key's
// engine code is its small letter.
constexpr int32_t KEY_MOTION = 'm';
constexpr int32_t KEY_CONTRAST = 'c';

enum ShowEventResult { SHOW_EVENT_GO_ON = 0, SHOW_EVENT_QUIT = 1 };

// Handles `event`; SHOW_EVENT_QUIT when the main loop must end at once (Escape on the cover).
ShowEventResult show_handle_event(const Event& event);
