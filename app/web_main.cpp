// Entry point of the presentation in the browser. The page's frame callback
// (requestAnimationFrame, through emscripten_set_main_loop) runs the main loop, one pass
// a frame: the page's thread has to return to the browser between frames for the canvas
// to be shown and the inputs to arrive, so the program's start-up and shutdown
// (program_begin, program_end) run around a loop that the browser drives. Settings come
// from the page's address (?width=800&height=600&buffer=4096) as prop_config; the log
// goes to the browser console line by line, numbered as log.txt has it. Escape on the
// cover, which ends the desktop's run, leaves a tab's run going (readers press it to
// leave full screen); a run that ends otherwise (a device that never started) leaves a
// closing screen with the log's last lines on the canvas. The page script asks the shown
// page and its scroll and opens a page at a scroll through the exports below.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/frame.h"
#include "app/frame_internal.h"
#include "app/pages.h"
#include "app/program.h"
#include "app/show.h"
#include "core/file.h"
#include "core/log.h"
#include "device/window.h"
#include "device/window_ops.h"

namespace {

constexpr const char* WEB_LOG = "log.txt";
constexpr const char* WEB_PROPERTIES = "prop_config";
constexpr int WEB_QUERY_BYTES = 4096;
// Lines of the log the closing screen shows: the shutdown's and the closing ones.
constexpr int WEB_CLOSING_LINES = 14;

// How the page's loop is driven.
enum WebTiming { WEB_TIMING_NONE, WEB_TIMING_FRAMES, WEB_TIMING_TIMER };

struct WebRun {
    long log_read = 0;    // bytes of log.txt already on the console
    int32_t log_seen = 0;  // log_lines() when log.txt was last looked at
    std::string closing;  // the log's last WEB_CLOSING_LINES lines
    bool first_frame = true;
    WebTiming timing = WEB_TIMING_NONE;  // none until the loop runs and after it ends
};

WebRun run;

// The address's query as property lines, "key value" each: only keys of letters with
// whole numbers as values, so that nothing else enters the file. The length of the
// text, which is cut to `size` bytes.
EM_JS(int, web_query_properties, (char* out, int size), {
    let text = "";
    new URLSearchParams(location.search).forEach((value, key) => {
        if (/^[A-Za-z]+$/.test(key) && /^-?[0-9]+$/.test(value))
            text += key + " " + value + "\n";
    });
    stringToUTF8(text, out, size);
    return lengthBytesUTF8(text);
});

// One line of the log, 8-bit (Windows-1251) text, on the console.
EM_JS(void, web_console_line, (const char* line, int length), {
    console.log(new TextDecoder('windows-1251').decode(HEAPU8.slice(line, line + length)));
});

// The closing screen: the canvas black, the lines in white at its top left, and a word
// on how to start again.
EM_JS(void, web_closing_screen, (const char* text, int length), {
    const canvas = document.getElementById('canvas');
    const context = canvas.getContext('2d', {alpha : false});
    const lines = new TextDecoder('windows-1251').decode(HEAPU8.slice(text, text + length)).split('\n');
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.fillStyle = '#ddd';
    context.font = '12px monospace';
    context.textBaseline = 'top';
    lines.forEach((line, i) => context.fillText(line, 12, 12 + 16 * i));
    context.fillText('The presentation has ended. Reload the page to start it again.', 12,
                     12 + 16 * (lines.length + 1));
    document.body.classList.add('ended');
});

EM_JS(void, web_mark_first_frame, (), { performance.mark('wellnote: first frame'); });

void web_write_properties()
{
    char text[WEB_QUERY_BYTES];
    const int length = web_query_properties(text, sizeof text);
    if (length <= 0 || length >= WEB_QUERY_BYTES)
        return;
    if (FILE* file = file_open(WEB_PROPERTIES, FILE_WRITE)) {
        std::fputs(text, file);
        std::fputs("@\n", file);
        std::fclose(file);
    }
}

// Keeps the last WEB_CLOSING_LINES lines of what the console was given.
void web_keep_closing(const std::string& line)
{
    run.closing += line;
    run.closing += '\n';
    size_t lines = std::count(run.closing.begin(), run.closing.end(), '\n');
    while (lines-- > WEB_CLOSING_LINES)
        run.closing.erase(0, run.closing.find('\n') + 1);
}

// The lines log.txt gained since the last look, whole lines only. A log that starts
// again (cleared at start-up) is read from its start. Most passes write no line, and
// even a look at the file's size costs a tenth of a millisecond, so the file is read only
// after a line was written.
void web_log_to_console()
{
    if (log_lines() == run.log_seen)
        return;
    run.log_seen = log_lines();
    FILE* file = file_open(WEB_LOG, FILE_READ);
    if (!file)
        return;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    if (size < run.log_read)
        run.log_read = 0;
    std::string added(size_t(size - run.log_read), '\0');
    std::fseek(file, run.log_read, SEEK_SET);
    added.resize(std::fread(added.data(), 1, added.size(), file));
    std::fclose(file);
    size_t start = 0;
    for (size_t end = added.find('\n'); end != std::string::npos; end = added.find('\n', start)) {
        const std::string line = added.substr(start, end - start);
        web_console_line(line.data(), int(line.size()));
        web_keep_closing(line);
        start = end + 1;
    }
    run.log_read += long(start);
}

// The frame callback paces the loop at the display's refresh, every n-th frame for a
// lower frame rate (the "fps" property); a tab out of sight gets no frames, so there the
// page's timer runs the passes, which keep the music going, and the browser slows it.
void web_pace()
{
    const WebTiming timing = window_visible() ? WEB_TIMING_FRAMES : WEB_TIMING_TIMER;
    if (timing == run.timing)
        return;
    run.timing = timing;
    if (timing == WEB_TIMING_TIMER) {
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 1000 / g_window.frame_rate);
    } else {
        const long frames = std::lround(double(WINDOW_REFRESH_DEFAULT) / g_window.frame_rate);
        emscripten_set_main_loop_timing(EM_TIMING_RAF, int(std::max(1L, frames)));
    }
}

void web_end()
{
    if (run.timing != WEB_TIMING_NONE)
        emscripten_cancel_main_loop();
    run.timing = WEB_TIMING_NONE;
    program_end();
    web_log_to_console();
    web_closing_screen(run.closing.data(), int(run.closing.size()));
}

void web_pass()
{
    if (run.first_frame) {
        run.first_frame = false;
        web_mark_first_frame();
    }
    const int32_t go_on = main_loop_pass();
    web_log_to_console();
    // The pass ends early without the exit flag only for Escape on the cover.
    if (!go_on && g_device.exit_flag) {
        web_end();
        return;
    }
    web_pace();
}

}  // namespace

// The page shown, the engine's index (text.json's "page").
extern "C" EMSCRIPTEN_KEEPALIVE int web_page() { return page_shown(); }

// The shown page's scroll in picture rows: 0 at its top, negative lower down.
extern "C" EMSCRIPTEN_KEEPALIVE int web_scroll() { return frame_trunc(g_show.scroll); }

// Opens `page` (unless it is shown already) at `scroll`, kept within the page, at rest.
extern "C" EMSCRIPTEN_KEEPALIVE void web_open(int page, int scroll)
{
    if (page < 0 || page >= g_issue.page_count)
        return;
    if (page != page_shown())
        switch_page(page);
    g_show.velocity = 0;
    g_show.key_velocity = 0;
    g_show.dragging = 0;
    g_show.scroll = float(scroll);
    clamp_scroll();
}

// The reader's switches from the page script, which follows the browser's
// prefers-reduced-motion (motion 0) and prefers-contrast: more (contrast 1); callable
// before the run starts, where settings of the address that name them win.
extern "C" EMSCRIPTEN_KEEPALIVE void web_reading(int motion, int contrast)
{
    show_set_reading(motion, contrast);
}

// A device that never started has no window to pump, so the run ends at once, as the
// spine's own loop does.
int main()
{
    web_write_properties();
    program_begin(nullptr, nullptr, "", 1);
    web_log_to_console();
    if (!g_device.started) {
        web_end();
        return 0;
    }
    emscripten_set_main_loop(web_pass, 0, 0);
    web_pace();
    return 0;
}
