// `ombrel shot --data DIR --page N [--scroll S] [--phase-a A] [--phase-b B] [--size WxH]
// [--motion 0|1] [--contrast 0|1] OUT.ppm`: the screen the presentation holds for page N,
// as binary PPM. The screen is made the way the program makes it: cleared, the loading
// band drawn, the water pictures loaded, switch_page(N) with the pictures read from DIR,
// then the scroll (clamped), the phases, the reader's switches and one frame composed
// with a frame time of 0. Exit 1 with one line naming the picture and the decoder's
// reason when one is missing or refused, 2 with a line naming the argument for bad
// arguments.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/frame.h"
#include "app/pages.h"
#include "app/show.h"
#include "app/show_fit.h"
#include "core/file.h"
#include "core/mem.h"
#include "image/jpeg.h"
#include "tools/commands.h"
#include "tools/output.h"

namespace {

constexpr int32_t SHOT_SIZE_MAX = 16384;

struct ShotOptions {
    const char* data = nullptr;
    int32_t page = -1;
    float scroll = 0;
    float phase_a = 0;
    float phase_b = 0;
    int32_t width = 640;
    int32_t height = 300;
    int32_t motion = 1;
    int32_t contrast = 0;
    const char* out = nullptr;
};

// A usage error: a line naming the argument and what is wrong with it, then the usage;
// the exit status for bad arguments.
[[gnu::format(printf, 1, 2)]] int shot_usage(const char* format, ...)
{
    std::fprintf(stderr, "ombrel shot: ");
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fprintf(stderr,
                 "\nusage: ombrel shot --data DIR --page N [--scroll S] [--phase-a A] [--phase-b B] [--size WxH] "
                 "[--motion 0|1] [--contrast 0|1] OUT.ppm\n");
    return 2;
}

bool shot_number(const char* text, float* value)
{
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(parsed > -1e9 && parsed < 1e9))
        return false;
    *value = float(parsed);
    return true;
}

bool shot_integer(const char* text, int32_t low, int32_t high, int32_t* value, char stop = '\0',
                  const char** rest = nullptr)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != stop || parsed < low || parsed > high)
        return false;
    *value = int32_t(parsed);
    if (rest)
        *rest = end + 1;
    return true;
}

// 0 when the arguments are good, else the usage error's exit status.
int shot_parse(int argc, char** argv, ShotOptions& options)
{
    for (int i = 0; i < argc; ++i) {
        const char* name = argv[i];
        if (name[0] != '-' || name[1] != '-') {
            if (options.out || i != argc - 1)
                return shot_usage("unexpected argument '%s'", name);
            options.out = name;
            continue;
        }
        if (i + 1 >= argc)
            return shot_usage("missing value for %s", name);
        const char* value = argv[++i];
        const char* rest = nullptr;
        bool good = true;
        if (std::strcmp(name, "--data") == 0)
            options.data = value;
        else if (std::strcmp(name, "--page") == 0)
            good = shot_integer(value, 0, ISSUE_MAX_PAGES - 1, &options.page);
        else if (std::strcmp(name, "--scroll") == 0)
            good = shot_number(value, &options.scroll);
        else if (std::strcmp(name, "--phase-a") == 0)
            good = shot_number(value, &options.phase_a);
        else if (std::strcmp(name, "--phase-b") == 0)
            good = shot_number(value, &options.phase_b);
        else if (std::strcmp(name, "--motion") == 0)
            good = shot_integer(value, 0, 1, &options.motion);
        else if (std::strcmp(name, "--contrast") == 0)
            good = shot_integer(value, 0, 1, &options.contrast);
        else if (std::strcmp(name, "--size") == 0)
            good = shot_integer(value, 1, SHOT_SIZE_MAX, &options.width, 'x', &rest) &&
                   shot_integer(rest, 1, SHOT_SIZE_MAX, &options.height);
        else
            return shot_usage("unknown option '%s'", name);
        if (!good)
            return shot_usage("bad value '%s' for %s", value, name);
    }
    if (!options.data)
        return shot_usage("missing --data DIR");
    if (options.page < 0)
        return shot_usage("missing --page N");
    if (!options.out)
        return shot_usage("missing OUT.ppm");
    return 0;
}

uint32_t shot_ticks() { return 0; }

// Every picture that cannot be loaded is named with the decoder's reason, and the shot
// fails.
bool shot_missing = false;

void shot_picture_failed(const char* path)
{
    std::fprintf(stderr, "ombrel shot: %s: %s\n", path, page_load_reason());
    shot_missing = true;
}

// OUT, written whole or not at all; refused when it is one of the data folder's files.
bool shot_write(const char* path, const char* data, const uint32_t* screen, int32_t width, int32_t height)
{
    ToolOutput out;
    if (!tool_output_open_beside(out, "shot", path, data))
        return false;
    std::fprintf(out.file, "P6\n%d %d\n255\n", width, height);
    std::string row(size_t(width) * 3, '\0');
    bool written = true;
    for (int32_t y = 0; y < height && written; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = screen[int64_t(y) * width + x];
            row[size_t(x) * 3] = char(pixel >> 16 & 0xFF);
            row[size_t(x) * 3 + 1] = char(pixel >> 8 & 0xFF);
            row[size_t(x) * 3 + 2] = char(pixel & 0xFF);
        }
        written = std::fwrite(row.data(), 1, row.size(), out.file) == row.size();
    }
    return tool_output_close(out, "shot", written);
}

// The screen and the height map as start-up makes them.
bool shot_screen(int32_t width, int32_t height)
{
    const uint32_t pixels = uint32_t(width) * uint32_t(height);
    g_device.screen_width = width;
    g_device.screen_height = height;
    g_device.screen = static_cast<uint32_t*>(mem_alloc(MEM_DYNAMIC, pixels * 4u, "g_screen"));
    g_show.height_map = show_new_height_map();
    if (!g_device.screen || !g_show.height_map || !g_show.height_map->pixels) {
        std::fprintf(stderr, "ombrel shot: no memory for a %d x %d screen\n", width, height);
        return false;
    }
    mem_fill(g_device.screen, pixels * 4u, 0);
    return true;
}

int shot_run(const ShotOptions& options)
{
    g_data_folder = options.data;
    pages_take_issue();
    if (options.page >= g_issue.page_count) {
        std::fprintf(stderr, "ombrel shot: %s holds pages 0 to %d, not %d\n", options.data, g_issue.page_count - 1,
                     options.page);
        return 2;
    }
    g_frame_clock = {shot_ticks};
    if (!shot_screen(options.width, options.height))
        return 1;
    g_page_load_failed = shot_picture_failed;
    shot_missing = false;
    g_show.loading = page_load(ISSUE_LOADING_PICTURE, IMAGE_RGB);
    if (!g_show.loading)
        return 1;
    page_show_loading();
    g_show.water1 = page_load(ISSUE_WATER_PICTURES[0], IMAGE_GREY);
    g_show.water2 = page_load(ISSUE_WATER_PICTURES[1], IMAGE_GREY);
    if (shot_missing)
        return 1;
    switch_page(options.page);
    if (shot_missing)
        return 1;
    if (!g_show.background || !g_show.page) {
        std::fprintf(stderr, "ombrel shot: the pictures of page %d do not fit a %d x %d screen\n", options.page,
                     options.width, options.height);
        return 1;
    }
    g_show.scroll = options.scroll;
    clamp_scroll();
    g_show.phase_a = options.phase_a;
    g_show.phase_b = options.phase_b;
    g_show.velocity = 0;
    show_set_reading(options.motion, options.contrast);
    compose_frame();
    return shot_write(options.out, options.data, g_device.screen, options.width, options.height) ? 0 : 1;
}

}  // namespace

int tool_shot(int argc, char** argv)
{
    ShotOptions options;
    if (const int usage = shot_parse(argc, argv, options))
        return usage;
    const int status = shot_run(options);
    show_release_all();
    if (g_device.screen)
        mem_free(g_device.screen);
    g_device = {};
    return status;
}
