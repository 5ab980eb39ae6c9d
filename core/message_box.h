// The program's message box: a caption and one line of text that the user closes. The
// window back end installs its platform's box when the window opens; until then, and on
// a platform without one, the line goes to standard error. Main thread only.
#pragma once

using MessageBoxShow = void (*)(const char* caption, const char* text);

// Shows the box and returns once the user has closed it.
void message_box_show(const char* caption, const char* text);
// The platform's box from now on; null goes back to standard error.
void message_box_set(MessageBoxShow show);
// Writes "caption: text" and a line end to standard error.
void message_box_print(const char* caption, const char* text);
