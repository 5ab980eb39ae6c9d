// The browser's audio back end (Web Audio): the back end owns a B-byte ring in the
// program's memory, which the page shares with its audio thread. An AudioWorklet
// processor there reads the ring at its play cursor, 128 frames at a time, and each time
// the cursor reaches a notification offset it counts a notification for that event in
// shared words and wakes the feeder, a real thread blocked on them: counting loses no
// wake-up. Browsers start sound only after a gesture, so play begins at the reader's
// first click or key, from the ring's start; until then the page says so.
#include <emscripten/emscripten.h>
#include <emscripten/threading.h>
#include <pthread.h>

#include <atomic>
#include <cmath>
#include <cstdio>

#include "core/mem.h"
#include "sound/audio.h"

namespace {

// The words the processor and the feeder share; the processor works on them with
// Atomics at these indexes.
enum WebWord {
    WEB_CLOSED,                                      // set at close: the processor plays and signals no more
    WEB_POSTED,                                      // notifications of event 0 and 1 not yet taken by wait
    WEB_ANY = WEB_POSTED + AUDIO_NOTIFICATIONS,      // notifications of either not yet taken
    WEB_FRESH,                                       // region i refilled since it last played
    WEB_UNDERRUNS = WEB_FRESH + AUDIO_NOTIFICATIONS,  // halves entered before they were refilled
    WEB_WORDS,
};

struct WebAudio {
    uint8_t* ring;
    uint32_t bytes;
    AudioNotification table[AUDIO_NOTIFICATIONS];
    int notify_count;
    void (*routine)();
    std::atomic<int32_t> words[WEB_WORDS];
};
static_assert(std::atomic<int32_t>::is_always_lock_free, "shared with the page's audio thread");

WebAudio web;

// Web Audio with worklets, and memory the audio thread may share: the page must be
// cross-origin isolated.
EM_JS(int, web_audio_available, (), {
    return typeof AudioWorkletNode != 'undefined' && typeof SharedArrayBuffer != 'undefined' &&
           self.crossOriginIsolated ? 1 : 0;
});

// Arms play: the page's note asks for a gesture, and the first click or key makes the
// context at 44100 Hz, loads the processor and connects it. A test may ask, before the
// page loads, for the first seconds of what the processor hands to Web Audio
// (globalThis.ombrelSoundCapture = seconds): its output samples, turned back into 16-bit
// frames, arrive in globalThis.ombrelSoundCaptured.
EM_JS(void, web_audio_arm, (const uint8_t* ring, uint32_t bytes, uint32_t offset0, int event0, uint32_t offset1,
                            int event1, const void* words, int word_count, int closed, int posted, int any, int fresh,
                            int underruns),
{
    function ombrelRingProcessor() {
        class OmbrelRing extends AudioWorkletProcessor {
            constructor(options) {
                super();
                const o = options.processorOptions;
                this.samples = new Int16Array(o.memory, o.ring, o.bytes >> 1);
                this.words = new Int32Array(o.memory, o.words, o.wordCount);
                this.layout = o.layout;
                this.table = o.table;
                this.frames = o.bytes >> 2;
                this.cursor = 0;
                this.capture = o.captureFrames > 0 ? new Int16Array(o.captureFrames * 2) : null;
                this.captured = 0;
            }
            reach(frame) {
                const words = this.words;
                const layout = this.layout;
                const table = this.table;
                if (Atomics.load(words, layout.closed))
                    return;
                for (let i = 0; i < table.length; ++i) {
                    if (table[i].frame != frame)
                        continue;
                    const entered = (i + 1) % table.length;
                    Atomics.store(words, layout.fresh + i, 0);
                    if (!Atomics.load(words, layout.fresh + entered))
                        Atomics.add(words, layout.underruns, 1);
                    Atomics.add(words, layout.posted + table[i].event, 1);
                    Atomics.add(words, layout.any, 1);
                    Atomics.notify(words, layout.any, 1);
                }
            }
            keep(left, right) {
                this.capture[this.captured++] = Math.round(left * 32768);
                this.capture[this.captured++] = Math.round(right * 32768);
                if (this.captured == this.capture.length) {
                    this.port.postMessage(this.capture);
                    this.capture = null;
                }
            }
            process(inputs, outputs) {
                if (Atomics.load(this.words, this.layout.closed))
                    return false;
                const left = outputs[0][0];
                const right = outputs[0][1];
                for (let i = 0; i < left.length; ++i) {
                    const l = this.samples[2 * this.cursor];
                    const r = this.samples[2 * this.cursor + 1];
                    left[i] = l / 32768;
                    right[i] = r / 32768;
                    if (this.capture)
                        this.keep(left[i], right[i]);
                    if (++this.cursor == this.frames)
                        this.cursor = 0;
                    this.reach(this.cursor);
                }
                return true;
            }
        }
        registerProcessor('ombrel-ring', OmbrelRing);
    }
    const shared = new Int32Array(wasmMemory.buffer, words, word_count);
    const note = document.getElementById('music-note');
    const audio = {context : null, node : null, note : note};
    Module.ombrelAudio = audio;
    const options = {
        memory : wasmMemory.buffer,
        ring : ring,
        bytes : bytes,
        words : words,
        wordCount : word_count,
        layout : {closed : closed, posted : posted, any : any, fresh : fresh, underruns : underruns},
        table : [ {frame : offset0 >> 2, event : event0}, {frame : offset1 >> 2, event : event1} ],
        captureFrames : Math.round((globalThis.ombrelSoundCapture || 0) * 44100)
    };
    const connect = context => {
        if (Atomics.load(shared, closed))
            return;
        const node = new AudioWorkletNode(context, 'ombrel-ring', {
            numberOfInputs : 0,
            numberOfOutputs : 1,
            outputChannelCount : [2],
            processorOptions : options
        });
        node.port.onmessage = event => { globalThis.ombrelSoundCaptured = event.data; };
        node.connect(context.destination);
        audio.node = node;
    };
    audio.begin = () => {
        if (audio.context) {
            if (audio.context.state == 'suspended')
                audio.context.resume();
            return;
        }
        const context = new AudioContext({sampleRate : 44100, latencyHint : 'interactive'});
        audio.context = context;
        context.onstatechange = () => {
            if (note)
                note.hidden = context.state != 'suspended';
            if (context.state == 'running') {
                removeEventListener('pointerdown', audio.begin, true);
                removeEventListener('keydown', audio.begin, true);
            }
        };
        const source = '(' + ombrelRingProcessor.toString() + ')()';
        const url = URL.createObjectURL(new Blob([source], {type : 'text/javascript'}));
        context.audioWorklet.addModule(url).then(() => connect(context));
    };
    addEventListener('pointerdown', audio.begin, true);
    addEventListener('keydown', audio.begin, true);
    if (note)
        note.hidden = false;
});

// Play ends for good: the processor sees the closed word at its next block, the node
// goes and so does the context.
EM_JS(void, web_audio_release, (), {
    const audio = Module.ombrelAudio;
    if (!audio)
        return;
    removeEventListener('pointerdown', audio.begin, true);
    removeEventListener('keydown', audio.begin, true);
    if (audio.note)
        audio.note.hidden = true;
    if (audio.node)
        audio.node.disconnect();
    if (audio.context)
        audio.context.close();
    Module.ombrelAudio = null;
});

// The processor converts 16-bit stereo at 44100 Hz; Web Audio resamples to the device.
bool web_make_ring(const AudioFormat& format, uint32_t bytes)
{
    if (format.channels != 2 || format.frames_per_second != 44100 || format.bits_per_sample != 16)
        return false;
    if (bytes == 0 || bytes % format.block_align != 0)
        return false;
    web.ring = static_cast<uint8_t*>(mem_alloc(MEM_STORAGE, bytes, "sound ring"));
    if (!web.ring)
        return false;
    mem_fill(web.ring, bytes, 0);
    web.bytes = bytes;
    return true;
}

// Notification offsets lie on whole frames, where the processor's cursor stops.
bool web_set_notifications(const AudioNotification* table)
{
    for (int i = 0; i < AUDIO_NOTIFICATIONS; ++i)
        if (table[i].offset >= web.bytes || table[i].offset % 4 != 0 || table[i].event < 0 ||
            table[i].event >= AUDIO_NOTIFICATIONS)
            return false;
    for (int i = 0; i < AUDIO_NOTIFICATIONS; ++i) {
        web.table[i] = table[i];
        web.words[WEB_FRESH + i] = 1;
    }
    web.notify_count = AUDIO_NOTIFICATIONS;
    return true;
}

// The page's audio is the device; it has no cooperative level, primary buffer or
// notification interface to fail, and the events are words of the program's memory.
AudioOpenResult web_open(const AudioGeometry* geometry)
{
    if (!web_audio_available()) {
        std::fprintf(stderr, "sound: this browser gives the page no audio worklet and shared memory\n");
        return AUDIO_FAIL_DEVICE;
    }
    if (!web_make_ring(geometry->format, geometry->buffer_bytes))
        return AUDIO_FAIL_SECONDARY_BUFFER;
    for (std::atomic<int32_t>& word : web.words)
        word = 0;
    if (!web_set_notifications(geometry->notifications))
        return AUDIO_FAIL_NOTIFY_POSITIONS;
    return AUDIO_OPENED;
}

void* web_thread_main(void*)
{
    web.routine();
    return nullptr;
}

bool web_start(void (*feeder)(), uint32_t stack_bytes)
{
    web_audio_arm(web.ring, web.bytes, web.table[0].offset, web.table[0].event, web.table[1].offset,
                  web.table[1].event, web.words, WEB_WORDS, WEB_CLOSED, WEB_POSTED, WEB_ANY, WEB_FRESH,
                  WEB_UNDERRUNS);
    web.routine = feeder;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, web_thread_main, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    if (started)
        pthread_detach(thread);
    return started;
}

// Takes one notification of any event, sleeping on the shared word while there is none.
void web_take_any()
{
    std::atomic<int32_t>& any = web.words[WEB_ANY];
    for (;;) {
        int32_t count = any.load();
        if (count > 0) {
            if (any.compare_exchange_weak(count, count - 1))
                return;
            continue;
        }
        emscripten_futex_wait(&any, 0, INFINITY);
    }
}

int web_wait()
{
    web_take_any();
    for (int event = 0; event < AUDIO_NOTIFICATIONS; ++event) {
        std::atomic<int32_t>& posted = web.words[WEB_POSTED + event];
        int32_t count = posted.load();
        while (count > 0)
            if (posted.compare_exchange_weak(count, count - 1))
                return event;
    }
    return -1;
}

// The range is written in place; the region that starts where it starts counts as refilled.
bool web_write(uint32_t offset, uint32_t bytes, AudioWriter writer)
{
    if (!web.ring || offset >= web.bytes || bytes > web.bytes - offset)
        return false;
    writer(web.ring + offset, bytes);
    for (int i = 0; i < web.notify_count; ++i)
        if (audio_region_starts_at(web.table, web.notify_count, i, offset))
            web.words[WEB_FRESH + i].store(1, std::memory_order_release);
    return true;
}

// The closed word comes first: from its next block on the processor reads and signals
// nothing, and a block under way reads only the program's memory, so the ring may go. A
// feeder thread stays asleep on the words, which live as long as the program.
void web_close()
{
    web.words[WEB_CLOSED] = 1;
    web_audio_release();
    audio_report_underruns(uint32_t(web.words[WEB_UNDERRUNS].load()));
    if (web.ring)
        mem_free(web.ring);
    web.ring = nullptr;
    web.bytes = 0;
    web.notify_count = 0;
}

// Play ends with the context at close.
constexpr AudioBackEnd WEB_BACKEND = {
    .open = web_open,
    .start = web_start,
    .wait = web_wait,
    .write = web_write,
    .close = web_close,
};
static_assert(audio_backend_complete(WEB_BACKEND));

}  // namespace

const AudioBackEnd* audio_default_backend()
{
    return &WEB_BACKEND;
}
