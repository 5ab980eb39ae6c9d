#include "core/message_box.h"

#include <cstdio>

static MessageBoxShow message_box_platform = nullptr;

void message_box_set(MessageBoxShow show)
{
    message_box_platform = show;
}

void message_box_print(const char* caption, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

void message_box_show(const char* caption, const char* text)
{
    if (message_box_platform)
        message_box_platform(caption, text);
    else
        message_box_print(caption, text);
}
