// The browser's window back end: the page's canvas stands for the window. Its input
// events (emscripten/html5.h) become the messages the Windows platform would have sent,
// in a queue that stands for the thread's message queue; the screen goes onto the canvas
// through WebGL on a graphics processor, else through the 2D context in its byte order,
// and the page shows it at the largest whole scale that fits the tab (CSS pixelated,
// never blurred). Gamepads (the Gamepad API) are read at every pump once one has shown
// itself, and give the keys they stand for. A finger on the canvas is the left button
// held: it drags the page and a tap opens a menu row, as the mouse does. The page's frame callback paces the main loop
// (app/web_main.cpp), so the page's thread never sleeps here.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/mem.h"
#include "core/message_box.h"
#include "core/vector.h"
#include "device/window_ops.h"
#include "device/window_pad.h"
#include "device/window_scale.h"

#if OMBREL_WASM_VECTOR
#include <wasm_simd128.h>
#endif

namespace {

constexpr const char* WEB_CANVAS = "#canvas";
// The part of the tab the canvas may fill: the page lays it out, the back end fits the
// enlarged screen into it.
constexpr const char* WEB_STAGE = "#stage";
// Every input between two frames waits here: a fast hand gives a few dozen at most.
constexpr int WEB_QUEUE_SIZE = 256;
// Browsers report a wheel notch as 100 pixels (some Linux builds 53), as 3 lines or as a
// page. A single report of half a notch or more is a notch of a wheel that clicks;
// smaller ones (a touchpad) add up, a notch every 100 pixels.
constexpr double WEB_NOTCH_PIXELS = 100;
constexpr double WEB_NOTCH_LINES = 3;
constexpr double WEB_NOTCH_PAGES = 1;
// Gamepads read, by the browser's index; one at a later index is not heard.
constexpr int WEB_PAD_COUNT = 4;
// No finger on the canvas: the touch identifier web.finger holds then.
constexpr long WEB_NO_FINGER = -1;

// Where the browser's standard layout ("Standard Gamepad" of the Gamepad API) puts each
// pad button, and its left stick's vertical axis.
struct WebPadButton {
    PadButton button;
    int index;
};
constexpr WebPadButton WEB_PAD_BUTTONS[] = {
    {PAD_A, 0},  {PAD_B, 1},   {PAD_LEFT_SHOULDER, 4}, {PAD_RIGHT_SHOULDER, 5}, {PAD_START, 9},
    {PAD_UP, 12}, {PAD_DOWN, 13}, {PAD_LEFT, 14},      {PAD_RIGHT, 15},
};
constexpr int WEB_PAD_STICK_AXIS = 1;

// What a gamepad held at the last reading.
struct WebPad {
    bool pressed[PAD_BUTTON_COUNT];
    int32_t stick;  // window_pad_stick's direction
};

struct WebWindow {
    WindowCallback callback = nullptr;
    bool exists = false;
    WindowPicture picture = {0, 0, 0, 0, 1};  // the canvas on the tab, in device pixels
    double pixel_ratio = 1;                   // device pixels a CSS pixel
    double wheel_pixels = 0;                  // touchpad movement not yet a whole notch
    long finger = WEB_NO_FINGER;              // the touch that stands for the left button
    WindowMessage queue[WEB_QUEUE_SIZE] = {};
    int queue_first = 0;
    int queue_count = 0;
    WebPad pads[WEB_PAD_COUNT] = {};
    bool pad_seen = false;  // a gamepad has shown itself to the page
    // The size of the last screen the canvas holds (web_put_pixels); 0 when it holds none.
    int32_t shown_width = 0;
    int32_t shown_height = 0;
};

WebWindow web;

// The window handle the messages carry: the back end itself, while the window exists.
void* web_handle() { return web.exists ? &web : nullptr; }

void web_queue_push(const WindowMessage& message)
{
    if (web.queue_count == WEB_QUEUE_SIZE)
        return;
    web.queue[(web.queue_first + web.queue_count) % WEB_QUEUE_SIZE] = message;
    ++web.queue_count;
}

// Page set-up: no context menu over the canvas, and the pointer captured by the canvas
// while a button is down, so that a drag that leaves it goes on reporting positions
// (outside the screen, which the event rules drop) and its release.
EM_JS(void, web_canvas_setup, (), {
    const canvas = document.getElementById('canvas');
    canvas.addEventListener('contextmenu', event => event.preventDefault());
    canvas.addEventListener('pointerdown', event => canvas.setPointerCapture(event.pointerId));
});

// The page's title from an 8-bit (Windows-1251) string.
EM_JS(void, web_set_title, (const char* title), {
    const end = HEAPU8.indexOf(0, title);
    document.title = new TextDecoder('windows-1251').decode(HEAPU8.slice(title, end));
});

// The screen goes onto the canvas through WebGL where the browser draws it on a graphics
// processor: the pixels are uploaded each frame as they are, bytes B, G, R, A, into a
// texture of the screen's size, and one triangle over the canvas reads each pixel from
// its own texel (texelFetch, no filtering), red and blue changing places in the shader;
// every pixel is opaque. The upload takes the view on the program's memory, shared by the
// threads, where the browser accepts one, else a copy of it. The drawing buffer is the
// screen's size, so the canvas shows the same bytes the 2D path puts. A lost context is
// made again once the browser gives it back, the frames meanwhile dropped. A GL that
// draws in software is refused: the browser then reads every frame back on the page's
// thread to show it, which costs that thread more than the 2D path below (measured in
// headless Chromium on SwiftShader: 20 ms a 1920 x 1080 frame against 8). Some browsers
// refuse it themselves (failIfMajorPerformanceCaveat); the others name their renderer.
// The renderer is asked, and the program made, on a canvas of its own first, since a
// canvas that held a WebGL context takes no 2D one. The 2D path draws where there is no
// WebGL.
EM_JS(int, web_gl_begin, (int32_t width, int32_t height), {
    const canvas = document.getElementById('canvas');
    const attributes = {
        alpha : false, antialias : false, depth : false, stencil : false, preserveDrawingBuffer : false,
        failIfMajorPerformanceCaveat : true
    };
    // The program that draws the screen from its texture, or null where the GL cannot.
    const make = gl => {
        const program = gl.createProgram();
        const attach = (type, text) => {
            const shader = gl.createShader(type);
            gl.shaderSource(shader, '#version 300 es\nprecision highp float;\nprecision highp sampler2D;\n' + text);
            gl.compileShader(shader);
            gl.attachShader(program, shader);
        };
        attach(gl.VERTEX_SHADER,
               'void main() { gl_Position = vec4(vec2(gl_VertexID & 1, gl_VertexID >> 1) * 4.0 - 1.0, 0.0, 1.0); }');
        attach(gl.FRAGMENT_SHADER, 'uniform sampler2D screen; out vec4 colour;\n' +
                                       'void main() {\n' +
                                       '  ivec2 size = textureSize(screen, 0);\n' +
                                       '  ivec2 at = ivec2(gl_FragCoord.x, float(size.y) - gl_FragCoord.y);\n' +
                                       '  colour = vec4(texelFetch(screen, at, 0).bgr, 1.0);\n' +
                                       '}');
        gl.linkProgram(program);
        return gl.getProgramParameter(program, gl.LINK_STATUS) ? program : null;
    };
    let view = Module.ombrelGl;
    if (view === undefined) {
        const probe = document.createElement('canvas').getContext('webgl2', attributes);
        const named = probe && probe.getExtension('WEBGL_debug_renderer_info');
        const renderer = named ? probe.getParameter(named.UNMASKED_RENDERER_WEBGL) : "";
        const drawn = probe && !/SwiftShader|llvmpipe|softpipe|software/i.test(renderer) && make(probe);
        const lose = probe && probe.getExtension('WEBGL_lose_context');
        if (lose)
            lose.loseContext();
        const gl = drawn ? canvas.getContext('webgl2', attributes) : null;
        view = Module.ombrelGl = gl ? {gl, program : null, texture : null, width : 0, height : 0, shared : true} : null;
        if (gl) {
            canvas.addEventListener('webglcontextlost', event => {
                event.preventDefault();
                view.program = view.texture = null;
            });
        }
    }
    if (!view)
        return 0;
    const gl = view.gl;
    if (gl.isContextLost())
        return 1;
    if (!view.program) {
        view.program = make(gl);
        gl.useProgram(view.program);
        view.width = view.height = 0;
    }
    if (canvas.width != width || canvas.height != height) {
        canvas.width = width;
        canvas.height = height;
    }
    if (view.width != width || view.height != height) {
        if (view.texture)
            gl.deleteTexture(view.texture);
        view.texture = gl.createTexture();
        gl.bindTexture(gl.TEXTURE_2D, view.texture);
        gl.texStorage2D(gl.TEXTURE_2D, 1, gl.RGBA8, width, height);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
        gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
        gl.viewport(0, 0, width, height);
        view.width = width;
        view.height = height;
    }
    return 1;
});

// The screen's pixels, `bytes` of them at `pixels`, uploaded and drawn.
EM_JS(void, web_gl_show, (const uint8_t* pixels, int32_t bytes), {
    const view = Module.ombrelGl;
    const gl = view.gl;
    if (gl.isContextLost())
        return;
    const upload = (data, at) =>
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, view.width, view.height, gl.RGBA, gl.UNSIGNED_BYTE, data, at);
    if (view.shared) {
        try {
            upload(HEAPU8, pixels);
        } catch (error) {
            view.shared = false;
        }
    }
    if (!view.shared) {
        if (!view.copy || view.copy.length != bytes)
            view.copy = new Uint8Array(bytes);
        view.copy.set(HEAPU8.subarray(pixels, pixels + bytes));
        upload(view.copy, 0);
    }
    gl.drawArrays(gl.TRIANGLES, 0, 3);
});

// The canvas's pixels are bytes R, G, B, A. The screen's rows go to it through
// web_canvas_rows, turned into that order in wasm a part at a time, a part small enough
// to stay in the cache between the turn and the page's copy of it.
constexpr int32_t WEB_CANVAS_PART = 16384;  // pixels
alignas(16) uint32_t web_canvas_rows[WEB_CANVAS_PART];

// The image the canvas is drawn from, made anew when the screen's size changes; the
// canvas takes the screen's size.
EM_JS(void, web_canvas_begin, (int32_t width, int32_t height), {
    const canvas = document.getElementById('canvas');
    if (canvas.width != width || canvas.height != height) {
        canvas.width = width;
        canvas.height = height;
    }
    const view = Module.ombrelView;
    if (!view || view.image.width != width || view.image.height != height) {
        const context = canvas.getContext('2d', {alpha : false});
        Module.ombrelView = {context, image : context.createImageData(width, height)};
    }
});

// `bytes` bytes of canvas pixels at `rgba` into the image from byte `at` on.
EM_JS(void, web_canvas_put, (const uint8_t* rgba, int32_t at, int32_t bytes), {
    Module.ombrelView.image.data.set(HEAPU8.subarray(rgba, rgba + bytes), at);
});

EM_JS(void, web_canvas_show, (), {
    const {context, image} = Module.ombrelView;
    context.putImageData(image, 0, 0);
});

// Pixels 0xAARRGGBB as the canvas's bytes R, G, B, A: red and blue change places and
// every pixel is opaque.
void web_canvas_order(const uint32_t* pixels, uint32_t* out, int32_t count)
{
    int32_t i = 0;
#if OMBREL_WASM_VECTOR
    const v128_t opaque = wasm_i32x4_splat(int32_t(0xFF000000u));
    for (; i + 4 <= count; i += 4) {
        const v128_t v = wasm_v128_load(pixels + i);
        const v128_t turned = wasm_i8x16_shuffle(v, v, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
        wasm_v128_store(out + i, wasm_v128_or(turned, opaque));
    }
#endif
    for (; i < count; ++i) {
        const uint32_t pixel = pixels[i];
        out[i] = 0xFF000000u | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
    }
}

// Without WebGL, the canvas goes to a worker of the page's (an OffscreenCanvas) where the
// browser can: the screen is turned into web_worker.pixels, which the worker copies into
// its image and puts onto the canvas, so that the copy, the put and the browser's own
// work of showing the canvas leave the page's thread. The record's `busy` is 1 from the
// hand-over until the worker has copied the pixels out; the next present waits for that
// (the worker takes about a millisecond for 1920 x 1080, a frame lasts 16), and drops its
// screen if the worker has not done so within WEB_WORKER_WAIT_MS. A worker starts only with help
// from the page's thread, so the canvas is handed over once the worker says it runs, and
// the screens until then are dropped; one that cannot start leaves the canvas to the 2D
// path on the page's thread.
constexpr double WEB_WORKER_WAIT_MS = 100;

// What the worker reads, four 32-bit words from `busy` on: busy, then where the turned
// screen lies and its size, set before busy.
struct WebWorkerRecord {
    std::atomic<int32_t> busy{0};
    int32_t at = 0;
    int32_t width = 0;
    int32_t height = 0;
};
static_assert(sizeof(WebWorkerRecord) == 16 && std::atomic<int32_t>::is_always_lock_free);

struct WebWorkerPresent {
    uint32_t* pixels = nullptr;
    int64_t capacity = 0;  // pixels
    WebWorkerRecord record;
};
WebWorkerPresent web_worker;

// What web_worker_begin finds: no worker, one not yet running, one that has the canvas.
enum WebWorkerState { WEB_WORKER_NONE, WEB_WORKER_STARTING, WEB_WORKER_READY };

EM_JS(int, web_worker_begin, (int32_t width, int32_t height, WebWorkerRecord* record), {
    const canvas = document.getElementById('canvas');
    if (Module.ombrelWorker === undefined) {
        Module.ombrelWorker = null;
        if (typeof OffscreenCanvas !== 'function' || !canvas.transferControlToOffscreen || !self.crossOriginIsolated)
            return 0;
        const source = "'use strict';\n" +
                       "let context = null, image = null, record = null;\n" +
                       "const show = () => {\n" +
                       "  const at = Atomics.load(record, 1), width = Atomics.load(record, 2);\n" +
                       "  const height = Atomics.load(record, 3), canvas = context.canvas;\n" +
                       "  if (canvas.width != width || canvas.height != height) {\n" +
                       "    canvas.width = width;\n" +
                       "    canvas.height = height;\n" +
                       "  }\n" +
                       "  if (!image || image.width != width || image.height != height)\n" +
                       "    image = new ImageData(width, height);\n" +
                       "  image.data.set(new Uint8ClampedArray(record.buffer, at, width * height * 4));\n" +
                       "  Atomics.store(record, 0, 0);\n" +
                       "  context.putImageData(image, 0, 0);\n" +
                       "};\n" +
                       "const wait = () => {\n" +
                       "  const waiting = Atomics.waitAsync(record, 0, 0);\n" +
                       "  (waiting.async ? waiting.value : Promise.resolve()).then(() => {\n" +
                       "    show();\n" +
                       "    wait();\n" +
                       "  });\n" +
                       "};\n" +
                       "const waits = typeof Atomics.waitAsync === 'function';\n" +
                       "onmessage = ({data}) => {\n" +
                       "  if (!data.canvas)\n" +
                       "    return show();\n" +
                       "  context = data.canvas.getContext('2d', {alpha: false});\n" +
                       "  record = new Int32Array(data.heap, data.record, 4);\n" +
                       "  if (waits)\n" +
                       "    wait();\n" +
                       "};\n" +
                       "postMessage(waits);\n";
        const worker = new Worker(URL.createObjectURL(new Blob([source], {type : 'text/javascript'})));
        const view = {worker, ready : false, given : false, waits : false};
        worker.onmessage = ({data}) => {
            view.ready = true;
            view.waits = data;
        };
        worker.onerror = () => {
            if (!view.given)
                Module.ombrelWorker = null;
        };
        Module.ombrelWorker = view;
    }
    const view = Module.ombrelWorker;
    if (!view)
        return 0;
    if (view.ready && !view.given) {
        canvas.width = width;
        canvas.height = height;
        const offscreen = canvas.transferControlToOffscreen();
        view.worker.postMessage({canvas : offscreen, heap : HEAPU8.buffer, record}, [offscreen]);
        view.given = true;
    }
    return view.ready ? 2 : 1;
});

// The worker told that the record holds a screen: where it waits on the record, by
// Atomics.notify, which costs the page's thread less than a message.
EM_JS(void, web_worker_show, (WebWorkerRecord* record), {
    const view = Module.ombrelWorker;
    if (view.waits)
        Atomics.notify(HEAP32, record >> 2, 1);
    else
        view.worker.postMessage(0);
});

// The turned screen's block given back.
void web_worker_release()
{
    if (web_worker.pixels)
        mem_free(web_worker.pixels);
    web_worker.pixels = nullptr;
    web_worker.capacity = 0;
}

// Whether the worker has copied the last screen out, waiting up to WEB_WORKER_WAIT_MS.
bool web_worker_free()
{
    const double deadline = emscripten_get_now() + WEB_WORKER_WAIT_MS;
    while (web_worker.record.busy.load())
        if (emscripten_get_now() > deadline)
            return false;
    return true;
}

// What became of a screen handed to web_worker_put.
enum WebWorkerPut { WEB_WORKER_ABSENT, WEB_WORKER_DROPPED, WEB_WORKER_HANDED };

// The screen through the page's worker: absent where there is none, and the 2D path on
// the page's thread draws it. The screen is dropped while the worker starts, when it is
// late, and without memory for the turned screen.
WebWorkerPut web_worker_put(const uint32_t* pixels, int32_t width, int32_t height)
{
    const int state = web_worker_begin(width, height, &web_worker.record);
    if (state == WEB_WORKER_NONE)
        return WEB_WORKER_ABSENT;
    if (state == WEB_WORKER_STARTING || !web_worker_free())
        return WEB_WORKER_DROPPED;
    const int64_t count = int64_t(width) * height;
    if (count > web_worker.capacity) {
        web_worker_release();
        web_worker.pixels = static_cast<uint32_t*>(mem_alloc(MEM_DYNAMIC, uint32_t(count * 4), "web present"));
        web_worker.capacity = web_worker.pixels ? count : 0;
        if (!web_worker.pixels)
            return WEB_WORKER_DROPPED;
    }
    web_canvas_order(pixels, web_worker.pixels, int32_t(count));
    web_worker.record.at = int32_t(reinterpret_cast<uintptr_t>(web_worker.pixels));
    web_worker.record.width = width;
    web_worker.record.height = height;
    web_worker.record.busy.store(1);
    web_worker_show(&web_worker.record);
    return WEB_WORKER_HANDED;
}

// The screen's top-down pixels into the canvas: true when the canvas holds them until it
// is given others. A WebGL canvas holds its drawing only until the page shows it (the page
// reading it back later finds it cleared), so it is drawn at every pass.
bool web_put_pixels(const uint32_t* pixels, int32_t width, int32_t height)
{
    const int64_t count = int64_t(width) * height;
    if (web_gl_begin(width, height)) {
        web_gl_show(reinterpret_cast<const uint8_t*>(pixels), int32_t(count * 4));
        return false;
    }
    const WebWorkerPut put = web_worker_put(pixels, width, height);
    if (put != WEB_WORKER_ABSENT)
        return put == WEB_WORKER_HANDED;
    web_canvas_begin(width, height);
    for (int64_t at = 0; at < count; at += WEB_CANVAS_PART) {
        const int32_t part = int32_t(count - at < WEB_CANVAS_PART ? count - at : WEB_CANVAS_PART);
        web_canvas_order(pixels + at, web_canvas_rows, part);
        web_canvas_put(reinterpret_cast<const uint8_t*>(web_canvas_rows), int32_t(at * 4), part * 4);
    }
    web_canvas_show();
    return true;
}

// A canvas that holds a WebGL context, or that was handed to the worker, takes no 2D
// one: once the window is gone, a copy of the canvas without its context takes its
// place, for the page's closing screen, and the worker ends.
EM_JS(void, web_canvas_end, (), {
    const worker = Module.ombrelWorker;
    if (worker)
        worker.worker.terminate();
    if (Module.ombrelGl || (worker && worker.given)) {
        const canvas = document.getElementById('canvas');
        canvas.replaceWith(canvas.cloneNode(false));
    }
    Module.ombrelGl = Module.ombrelWorker = null;
});

// The box over the page: caption, text and a button that closes it.
EM_JS(void, web_show_box, (const char* caption, const char* text), {
    const decode = pointer => new TextDecoder('windows-1251').decode(HEAPU8.slice(pointer, HEAPU8.indexOf(0, pointer)));
    const box = document.createElement('div');
    box.className = 'box';
    box.setAttribute('role', 'alertdialog');
    const title = document.createElement('h2');
    title.textContent = decode(caption);
    const line = document.createElement('p');
    line.textContent = decode(text);
    const close = document.createElement('button');
    close.textContent = 'OK';
    close.addEventListener('click', () => box.remove());
    box.append(title, line, close);
    document.getElementById('stage').append(box);
    close.focus();
});

// The largest whole scale at which the screen fits the stage in device pixels; the
// canvas gets the CSS size that shows it so.
void web_fit()
{
    double stage_width = 0;
    double stage_height = 0;
    emscripten_get_element_css_size(WEB_STAGE, &stage_width, &stage_height);
    web.pixel_ratio = emscripten_get_device_pixel_ratio();
    const int32_t width = g_window.width;
    const int32_t height = g_window.height;
    const int32_t scale =
        window_scale_fit(width, height, int32_t(stage_width * web.pixel_ratio), int32_t(stage_height * web.pixel_ratio));
    web.picture = {0, 0, width * scale, height * scale, scale};
    emscripten_set_element_css_size(WEB_CANVAS, web.picture.width / web.pixel_ratio,
                                    web.picture.height / web.pixel_ratio);
}

// A position on the canvas in CSS pixels as the screen position under it.
void web_to_screen(long css_x, long css_y, int32_t* x, int32_t* y)
{
    *x = int32_t(std::floor(double(css_x) * web.pixel_ratio));
    *y = int32_t(std::floor(double(css_y) * web.pixel_ratio));
    window_scale_to_screen(web.picture, web.picture.width, web.picture.height, x, y);
}

// The key-state word (MK_ flags) of a pointer event; DOM buttons are 1 left, 2 right,
// 4 middle, 8 back, 16 forward.
uintptr_t web_key_state(const EmscriptenMouseEvent& event)
{
    uintptr_t state = 0;
    if (event.buttons & 1)
        state |= MK_LBUTTON;
    if (event.buttons & 2)
        state |= MK_RBUTTON;
    if (event.buttons & 4)
        state |= MK_MBUTTON;
    if (event.buttons & 8)
        state |= MK_XBUTTON1;
    if (event.buttons & 16)
        state |= MK_XBUTTON2;
    if (event.shiftKey)
        state |= MK_SHIFT;
    if (event.ctrlKey)
        state |= MK_CONTROL;
    return state;
}

// DOM buttons 0 left, 1 middle, 2 right; the others have no message here.
EM_BOOL web_on_button(int type, const EmscriptenMouseEvent* event, void*)
{
    constexpr uint32_t DOWN[] = {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
    constexpr uint32_t UP[] = {WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
    if (!web.exists || event->button > 2)
        return EM_FALSE;
    int32_t x = 0;
    int32_t y = 0;
    web_to_screen(event->targetX, event->targetY, &x, &y);
    const uint32_t message = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? DOWN[event->button] : UP[event->button];
    web_queue_push({web_handle(), message, web_key_state(*event), window_pack_position(x, y)});
    return EM_TRUE;
}

EM_BOOL web_on_move(int, const EmscriptenMouseEvent* event, void*)
{
    if (!web.exists)
        return EM_FALSE;
    int32_t x = 0;
    int32_t y = 0;
    web_to_screen(event->targetX, event->targetY, &x, &y);
    web_queue_push({web_handle(), WM_MOUSEMOVE, web_key_state(*event), window_pack_position(x, y)});
    return EM_TRUE;
}

// The first finger down is the left button until it lifts; the others are not heard.
// The browser's own panning and zooming of the canvas, and the mouse events it would
// make up after a tap, are refused.
EM_BOOL web_on_touch(int type, const EmscriptenTouchEvent* event, void*)
{
    if (!web.exists)
        return EM_FALSE;
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (!touch.isChanged)
            continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART && web.finger == WEB_NO_FINGER)
            web.finger = touch.identifier;
        if (touch.identifier != web.finger)
            continue;
        int32_t x = 0;
        int32_t y = 0;
        web_to_screen(touch.targetX, touch.targetY, &x, &y);
        uint32_t message = WM_MOUSEMOVE;
        uintptr_t state = MK_LBUTTON;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            message = WM_LBUTTONDOWN;
        } else if (type != EMSCRIPTEN_EVENT_TOUCHMOVE) {
            message = WM_LBUTTONUP;
            state = 0;
            web.finger = WEB_NO_FINGER;
        }
        web_queue_push({web_handle(), message, state, window_pack_position(x, y)});
    }
    return EM_TRUE;
}

// Whole notches of a wheel report, toward the user negative as on Windows (DOM deltaY is
// positive toward the user).
int32_t web_notches(const EmscriptenWheelEvent& event)
{
    double pixels = event.deltaY;
    if (event.deltaMode == DOM_DELTA_LINE)
        pixels = event.deltaY / WEB_NOTCH_LINES * WEB_NOTCH_PIXELS;
    else if (event.deltaMode == DOM_DELTA_PAGE)
        pixels = event.deltaY / WEB_NOTCH_PAGES * WEB_NOTCH_PIXELS;
    if (std::fabs(pixels) >= WEB_NOTCH_PIXELS / 2) {
        web.wheel_pixels = 0;
        const double notches = std::fmax(1, std::round(std::fabs(pixels) / WEB_NOTCH_PIXELS));
        return pixels > 0 ? -int32_t(notches) : int32_t(notches);
    }
    web.wheel_pixels += pixels;
    const double notches = std::trunc(web.wheel_pixels / WEB_NOTCH_PIXELS);
    web.wheel_pixels -= notches * WEB_NOTCH_PIXELS;
    return -int32_t(notches);
}

// One message a notch, each with the turn of one notch; the position goes as the
// desktop position that screen_to_client maps, here the canvas's own device pixels.
EM_BOOL web_on_wheel(int, const EmscriptenWheelEvent* event, void*)
{
    if (!web.exists)
        return EM_FALSE;
    const int32_t notches = web_notches(*event);
    const int32_t turn = notches > 0 ? WHEEL_DELTA : -WHEEL_DELTA;
    const uintptr_t w = uintptr_t(uint16_t(int16_t(turn))) << 16 | web_key_state(event->mouse);
    const intptr_t l = window_pack_position(int32_t(std::floor(double(event->mouse.targetX) * web.pixel_ratio)),
                                            int32_t(std::floor(double(event->mouse.targetY) * web.pixel_ratio)));
    for (int32_t i = 0; i < (notches < 0 ? -notches : notches); ++i)
        web_queue_push({web_handle(), WM_MOUSEWHEEL, w, l});
    return EM_TRUE;
}

// Chromium's keyCode is the Windows virtual-key code of the key; other browsers agree on
// the keys the presentation reads (letters, digits, arrows, page keys, Escape, Shift,
// Ctrl). Alt, keys held with Alt and F10 are system keys, as on Windows. The browser
// keeps its own use of every key but Space and the keys from Page Up to Down, which
// would scroll the page instead of the presentation. Keys are heard as they reach the
// window, after the page's own elements: a button of the page that takes Enter or Space
// keeps them from the presentation.
EM_BOOL web_on_key(int type, const EmscriptenKeyboardEvent* event, void*)
{
    if (!web.exists || event->keyCode == 0 || event->keyCode > 255)
        return EM_FALSE;
    const uintptr_t virtual_key = event->keyCode;
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    const bool system = virtual_key == VK_MENU || virtual_key == VK_F10 || event->altKey;
    const uint32_t message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    web_queue_push({web_handle(), message, virtual_key, window_key_bits(down, event->repeat)});
    const bool scrolls = virtual_key == VK_SPACE || (virtual_key >= VK_PRIOR && virtual_key <= VK_DOWN);
    return scrolls && !(event->ctrlKey || event->altKey || event->metaKey);
}

EM_BOOL web_on_resize(int, const EmscriptenUiEvent*, void*)
{
    web_fit();
    return EM_FALSE;
}

// The browser shows a gamepad to the page once a hand uses it, with this event; until
// then the pump reads none.
EM_BOOL web_on_gamepad(int, const EmscriptenGamepadEvent*, void*)
{
    web.pad_seen = true;
    return EM_FALSE;
}

// A tab out of sight shows nothing, as a minimised window: WM_SHOWWINDOW as the
// platform sends it.
EM_BOOL web_on_visibility(int, const EmscriptenVisibilityChangeEvent* event, void*)
{
    if (web.exists)
        web_queue_push({web_handle(), WM_SHOWWINDOW, uintptr_t(event->hidden ? 0 : 1), 0});
    return EM_FALSE;
}

// The class has no counterpart in the page; registering takes the callback and the
// page's events.
void web_register_class(const char*, uint32_t, WindowCallback callback, void*, int)
{
    web.callback = callback;
    web_canvas_setup();
    emscripten_set_mousedown_callback(WEB_CANVAS, nullptr, EM_TRUE, web_on_button);
    emscripten_set_mouseup_callback(WEB_CANVAS, nullptr, EM_TRUE, web_on_button);
    emscripten_set_mousemove_callback(WEB_CANVAS, nullptr, EM_TRUE, web_on_move);
    emscripten_set_wheel_callback(WEB_CANVAS, nullptr, EM_TRUE, web_on_wheel);
    emscripten_set_touchstart_callback(WEB_CANVAS, nullptr, EM_TRUE, web_on_touch);
    emscripten_set_touchmove_callback(WEB_CANVAS, nullptr, EM_TRUE, web_on_touch);
    emscripten_set_touchend_callback(WEB_CANVAS, nullptr, EM_TRUE, web_on_touch);
    emscripten_set_touchcancel_callback(WEB_CANVAS, nullptr, EM_TRUE, web_on_touch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, web_on_key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, web_on_key);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, web_on_resize);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, web_on_visibility);
    emscripten_set_gamepadconnected_callback(nullptr, EM_FALSE, web_on_gamepad);
}

// The canvas is the one window; its size is the screen's, whatever the client size
// asked (the page chooses the scale). Creation sends WM_CREATE and the first WM_SIZE,
// as the platform does, and a page opened out of sight starts hidden.
void* web_create_window(const char*, const char* title, uint32_t, int32_t, int32_t, int32_t client_width,
                        int32_t client_height, void*)
{
    web.exists = true;
    web_set_title(title);
    emscripten_set_canvas_element_size(WEB_CANVAS, g_window.width, g_window.height);
    web_fit();
    web.callback(web_handle(), WM_CREATE, 0, 0);
    web.callback(web_handle(), WM_SIZE, 0, window_pack_position(client_width, client_height));
    EmscriptenVisibilityChangeEvent visibility{};
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS && visibility.hidden)
        web_queue_push({web_handle(), WM_SHOWWINDOW, 0, 0});
    return web_handle();
}

// One pad's reading: each button and the stick that changed since the last gives its
// message. A pad that is gone, or not in the standard layout, reads as let go.
void web_read_pad(WebPad& pad, const EmscriptenGamepadEvent* state)
{
    for (const WebPadButton& place : WEB_PAD_BUTTONS) {
        const bool pressed = state && place.index < state->numButtons && state->digitalButton[place.index];
        if (pressed != pad.pressed[place.button]) {
            pad.pressed[place.button] = pressed;
            web_queue_push(window_pad_button(web_handle(), place.button, pressed));
        }
    }
    const double axis = state && WEB_PAD_STICK_AXIS < state->numAxes ? state->axis[WEB_PAD_STICK_AXIS] : 0;
    const int32_t stick = window_pad_stick(float(axis), pad.stick);
    WindowMessage messages[2];
    const int32_t count = window_pad_stick_messages(web_handle(), pad.stick, stick, messages);
    for (int32_t i = 0; i < count; ++i)
        web_queue_push(messages[i]);
    pad.stick = stick;
}

// The Gamepad API has no events for buttons and axes, only their state when asked: it
// is asked at every pump, once the waiting messages are taken and a gamepad has been seen.
void web_read_pads()
{
    if (!web.exists || !web.pad_seen || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS)
        return;
    const int count = emscripten_get_num_gamepads();
    for (int index = 0; index < WEB_PAD_COUNT; ++index) {
        EmscriptenGamepadEvent state;
        const bool read = index < count && emscripten_get_gamepad_status(index, &state) == EMSCRIPTEN_RESULT_SUCCESS &&
                          state.connected && std::strcmp(state.mapping, "standard") == 0;
        web_read_pad(web.pads[index], read ? &state : nullptr);
    }
}

int32_t web_peek_message()
{
    if (web.queue_count == 0)
        web_read_pads();
    return web.queue_count > 0;
}

// The page's thread cannot wait for an input: with none queued, the message taken is an
// empty one for no window, which no callback receives.
int32_t web_get_message(WindowMessage* message)
{
    if (web.queue_count == 0) {
        *message = {};
        return 1;
    }
    *message = web.queue[web.queue_first];
    web.queue_first = (web.queue_first + 1) % WEB_QUEUE_SIZE;
    --web.queue_count;
    return message->message != WM_QUIT;
}

// Messages for a window that no longer exists are dropped, as the platform drops them.
void web_dispatch_message(const WindowMessage* message)
{
    if (message->window && message->window == web_handle())
        web.callback(message->window, message->message, message->w, message->l);
}

void web_post_quit(int32_t exit_code)
{
    web_queue_push({nullptr, WM_QUIT, uintptr_t(exit_code), 0});
}

void web_screen_to_client(void* window, int32_t* x, int32_t* y)
{
    if (window && window == web_handle())
        window_scale_to_screen(web.picture, web.picture.width, web.picture.height, x, y);
}

// Closing destroys the window: the page's events are let go and WM_DESTROY follows.
intptr_t web_default_proc(void* window, uint32_t message, uintptr_t w, intptr_t)
{
    if (!window || window != web_handle())
        return 0;
    if (message == WM_CLOSE || (message == WM_SYSKEYDOWN && w == VK_F4)) {
        emscripten_html5_remove_all_event_listeners();
        web_canvas_end();
        web_worker_release();
        web.exists = false;
        web.callback(window, WM_DESTROY, 0, 0);
    }
    return 0;
}

void web_present(void* dc, int32_t width, int32_t height, const uint32_t* pixels, const void*)
{
    if (!dc || !web.exists || !pixels || width <= 0 || height <= 0)
        return;
    const bool kept = web_put_pixels(pixels, width, height);
    web.shown_width = kept ? width : 0;
    web.shown_height = kept ? height : 0;
}

bool web_shows_screen(void* dc, int32_t width, int32_t height)
{
    return dc && web.exists && web.shown_width == width && web.shown_height == height && width > 0;
}

// The line also goes to the console, where it is seen whatever the page shows.
void web_message_box(const char* caption, const char* text)
{
    message_box_print(caption, text);
    web_show_box(caption, text);
}

// The page's clock in milliseconds since it was opened, wrapping as a 32-bit tick count.
uint32_t web_ticks() { return uint32_t(uint64_t(emscripten_get_now())); }

// The page's frame callback runs each pass of the main loop and the time between them
// is the page's to use: a pass ends without sleeping to its deadline.
void web_sleep(uint32_t) {}

}  // namespace

// The empty entries take the shared defaults: the canvas is shown with the page, the
// window is its own drawing context, a repaint needs no bracket and the refresh rate is
// the default one.
constexpr WindowOps window_platform_ops = {
    .register_class = web_register_class,
    .create_window = web_create_window,
    .peek_message = web_peek_message,
    .get_message = web_get_message,
    .dispatch_message = web_dispatch_message,
    .post_quit = web_post_quit,
    .screen_to_client = web_screen_to_client,
    .default_proc = web_default_proc,
    .present = web_present,
    .shows_screen = web_shows_screen,
    .message_box = web_message_box,
    .ticks = web_ticks,
    .sleep = web_sleep,
};
static_assert(window_ops_complete(window_platform_ops));
