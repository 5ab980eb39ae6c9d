// The SDL back end's texts and message box: the program's 8-bit texts as SDL's UTF-8, and
// the box, whose line goes to standard error first and which a close request (Ctrl+C,
// SIGTERM) made while it is up takes away.
#pragma once

// 8-bit Windows-1251 text as SDL's UTF-8; null when it cannot be converted. SDL_free it.
char* window_sdl_utf8(const char* text);
void window_sdl_message_box(const char* caption, const char* text);
