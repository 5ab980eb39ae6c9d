// The program's run: entry, start-up, main loop and shutdown, in that order.
// The platform's entry point calls program_entry with its four start values.
#pragma once
#include "device/device.h"
#include "image/image.h"

int program_entry(void* instance, void* prev_instance, const char* command_line, int32_t show_command);
// The run before and after its main loop: program_entry is program_begin, main_loop,
// program_end. A platform whose own loop calls main_loop_pass (the browser's frame
// callback) calls the two around it.
void program_begin(void* instance, void* prev_instance, const char* command_line, int32_t show_command);
void program_end();
void start_up();
// The water pictures and the font grid of the data folder into g_show and g_font, which
// hold none: start-up, and a reload of the data folder once it has released them.
void program_load_water_and_font();
// Hands g_issue's tracks to the music player and opens the first: start-up, and a reload
// of the data folder whose track list changed.
void program_play_tracks();
void main_loop();
// One pass of the main loop, one frame: 0 when the loop must end.
int32_t main_loop_pass();
void shut_down();
