// The browser's audio back end (Web Audio): the software ring (audio_ring.h) lies in the
// program's memory, which the page shares with its audio thread. An AudioWorklet
// processor there reads the ring at its play cursor, 128 frames at a time, and each time
// the cursor reaches a notification offset it does what audio_ring_reach does, on the
// ring's words it is told of, counts a notification for that event in shared words and
// wakes the feeder, a real thread blocked on them: counting loses no wake-up. Browsers
// start sound only after a gesture, so play begins at the reader's first click or key,
// from the ring's start; until then the page says so.
#include <emscripten/emscripten.h>
#include <emscripten/threading.h>
#include <pthread.h>

#include <atomic>
#include <cmath>
#include <cstdio>

#include "sound/audio.h"
#include "sound/audio_ring.h"

namespace {

// The words the processor and the feeder share besides the ring's; the processor works
// on them with Atomics.
enum WebWord {
    WEB_CLOSED,                                  // set at close: the processor plays and signals no more
    WEB_POSTED,                                  // notifications of event 0 and 1 not yet taken by wait
    WEB_ANY = WEB_POSTED + AUDIO_NOTIFICATIONS,  // notifications of either not yet taken
    WEB_WORDS,
};

// The processor's frames: 16-bit stereo, which the ring checks the stream's format for.
constexpr uint32_t WEB_FRAME_BYTES = 4;

struct WebAudio {
    AudioRing ring;
    void (*routine)();
    std::atomic<int32_t> words[WEB_WORDS];
};

WebAudio web;

// Web Audio with worklets, and memory the audio thread may share: the page must be
// cross-origin isolated.
EM_JS(int, web_audio_available, (), {
    return typeof AudioWorkletNode != 'undefined' && typeof SharedArrayBuffer != 'undefined' &&
           self.crossOriginIsolated ? 1 : 0;
});

// Arms play: the page's note asks for a gesture, and the first press, release, click,
// lifted finger or key makes the context at 44100 Hz (a touch lets sound start only as
// the finger lifts: a press then makes a context that waits and the release resumes it), loads the processor and connects it. The processor reads 16-bit
// stereo frames from `ring` and finds each shared word at its address in the program's
// memory; its stops come from web_audio_stop. A test may ask, before the page loads, for
// the first seconds of what the processor hands to Web Audio
// (globalThis.ombrelSoundCapture = seconds): its output samples, turned back into 16-bit
// frames, arrive in globalThis.ombrelSoundCaptured.
EM_JS(void, web_audio_arm, (const uint8_t* ring, uint32_t frames, const void* closed, const void* posted,
                            const void* any, const void* underruns),
{
    function ombrelRingProcessor() {
        class OmbrelRing extends AudioWorkletProcessor {
            constructor(options) {
                super();
                const o = options.processorOptions;
                this.samples = new Int16Array(o.memory, o.ring, o.frames * 2);
                this.words = new Int32Array(o.memory);
                this.layout = o.layout;
                this.table = o.table;
                this.frames = o.frames;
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
                for (const stop of table) {
                    if (stop.frame != frame)
                        continue;
                    Atomics.store(words, stop.ends, 0);
                    if (!Atomics.load(words, stop.enters))
                        Atomics.add(words, layout.underruns, 1);
                    Atomics.add(words, layout.posted + stop.event, 1);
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
    const shared = new Int32Array(wasmMemory.buffer);
    const note = document.getElementById('music-note');
    const layout = {closed : closed >> 2, posted : posted >> 2, any : any >> 2, underruns : underruns >> 2};
    const options = {
        memory : wasmMemory.buffer,
        ring : ring,
        frames : frames,
        layout : layout,
        table : [],
        captureFrames : Math.round((globalThis.ombrelSoundCapture || 0) * 44100)
    };
    const audio = {
        context : null,
        node : null,
        note : note,
        table : options.table,
        gestures : [ 'pointerdown', 'pointerup', 'touchend', 'click', 'keydown' ]
    };
    Module.ombrelAudio = audio;
    const connect = context => {
        if (Atomics.load(shared, layout.closed))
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
            if (context.state == 'running')
                audio.gestures.forEach(name => removeEventListener(name, audio.begin, true));
        };
        const source = '(' + ombrelRingProcessor.toString() + ')()';
        const url = URL.createObjectURL(new Blob([source], {type : 'text/javascript'}));
        context.audioWorklet.addModule(url).then(() => connect(context));
    };
    audio.gestures.forEach(name => addEventListener(name, audio.begin, true));
    if (note)
        note.hidden = false;
});

// One stop of the processor's cursor, told after web_audio_arm and before a gesture can
// connect the processor: at `frame` it clears the fresh word `ends` of the region that
// ends there, counts an underrun when the fresh word `enters` of the region it enters is
// clear, and signals `event`.
EM_JS(void, web_audio_stop, (uint32_t frame, int event, const void* ends, const void* enters), {
    Module.ombrelAudio.table.push({frame : frame, event : event, ends : ends >> 2, enters : enters >> 2});
});

// Play ends for good: the processor sees the closed word at its next block, the node
// goes and so does the context.
EM_JS(void, web_audio_release, (), {
    const audio = Module.ombrelAudio;
    if (!audio)
        return;
    audio.gestures.forEach(name => removeEventListener(name, audio.begin, true));
    if (audio.note)
        audio.note.hidden = true;
    if (audio.node)
        audio.node.disconnect();
    if (audio.context)
        audio.context.close();
    Module.ombrelAudio = null;
});

// Notification offsets lie on whole frames, where the processor's cursor stops.
bool web_on_frames(const AudioGeometry& geometry)
{
    for (const AudioNotification& entry : geometry.notifications)
        if (entry.offset % WEB_FRAME_BYTES != 0)
            return false;
    return true;
}

// The page's audio is the device; it has no cooperative level, primary buffer or
// notification interface to fail, and the events are words of the program's memory.
// The processor converts 16-bit stereo at 44100 Hz; Web Audio resamples to the device.
AudioOpenResult web_open(const AudioGeometry* geometry)
{
    if (!web_audio_available()) {
        std::fprintf(stderr, "sound: this browser gives the page no audio worklet and shared memory\n");
        return AUDIO_FAIL_DEVICE;
    }
    if (!audio_ring_make(&web.ring, geometry->format, geometry->buffer_bytes))
        return AUDIO_FAIL_SECONDARY_BUFFER;
    for (std::atomic<int32_t>& word : web.words)
        word = 0;
    if (!web_on_frames(*geometry) || !audio_ring_set_notifications(&web.ring, geometry->notifications))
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
    const AudioRing& ring = web.ring;
    web_audio_arm(ring.data, ring.bytes / WEB_FRAME_BYTES, &web.words[WEB_CLOSED], &web.words[WEB_POSTED],
                  &web.words[WEB_ANY], &ring.underruns);
    for (int i = 0; i < ring.notify_count; ++i)
        web_audio_stop(ring.table[i].offset / WEB_FRAME_BYTES, ring.table[i].event, &ring.fresh[i],
                       &ring.fresh[audio_region_entered(ring.notify_count, i)]);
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

bool web_write(uint32_t offset, uint32_t bytes, AudioWriter writer)
{
    return audio_ring_write(&web.ring, offset, bytes, writer);
}

// The closed word comes first: from its next block on the processor reads and signals
// nothing, and a block under way reads only the program's memory, so the ring may go. A
// feeder thread stays asleep on the words, which live as long as the program.
void web_close()
{
    web.words[WEB_CLOSED] = 1;
    web_audio_release();
    audio_ring_close(&web.ring);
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
