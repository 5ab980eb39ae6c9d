// The Windows audio back end: DirectSound with a primary buffer in the stream's format
// and a looping secondary buffer with two position notifications, and a feeder thread of
// the kernel's own.
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include "sound/audio.h"

// The size of the buffer description with its 3D-algorithm field, as DirectSound takes it.
static constexpr DWORD DSOUND_DESC_SIZE = 36;
static constexpr DWORD DSOUND_STREAM_FLAGS =
    DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLPOSITIONNOTIFY;
// Wake on every kind of queued input as well; the feeder owns no window and ignores it.
static constexpr DWORD DSOUND_WAKE_MASK = 0xFF;

struct DsoundState {
    HWND owner;
    IDirectSound* device;
    IDirectSoundBuffer* primary;
    IDirectSoundBuffer* stream;
    IDirectSoundNotify* notify;
    HANDLE events[AUDIO_NOTIFICATIONS];
    HANDLE thread;
    void (*routine)();
};

static DsoundState dsound;

static WAVEFORMATEX dsound_wave_format(const AudioFormat& format)
{
    WAVEFORMATEX wave{};
    wave.wFormatTag = format.format_tag;
    wave.nChannels = format.channels;
    wave.nSamplesPerSec = format.frames_per_second;
    wave.nAvgBytesPerSec = format.bytes_per_second;
    wave.nBlockAlign = format.block_align;
    wave.wBitsPerSample = format.bits_per_sample;
    wave.cbSize = format.extra_size;
    return wave;
}

static bool dsound_create_primary()
{
    DSBUFFERDESC desc{};
    desc.dwSize = DSOUND_DESC_SIZE;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    return SUCCEEDED(dsound.device->CreateSoundBuffer(&desc, &dsound.primary, nullptr));
}

// A length of 0 stands for one no device takes; DirectSound is not asked.
static bool dsound_create_stream(const AudioFormat& format, uint32_t bytes)
{
    if (bytes == 0)
        return false;
    WAVEFORMATEX wave = dsound_wave_format(format);
    DSBUFFERDESC desc{};
    desc.dwSize = DSOUND_DESC_SIZE;
    desc.dwFlags = DSOUND_STREAM_FLAGS;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &wave;
    return SUCCEEDED(dsound.device->CreateSoundBuffer(&desc, &dsound.stream, nullptr));
}

// Auto-reset and unsignalled: each notification wakes the feeder exactly once.
static bool dsound_create_events()
{
    for (HANDLE& event : dsound.events) {
        event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (!event)
            return false;
    }
    return true;
}

static bool dsound_set_notifications(const AudioNotification* table)
{
    DSBPOSITIONNOTIFY positions[AUDIO_NOTIFICATIONS];
    for (int i = 0; i < AUDIO_NOTIFICATIONS; ++i) {
        if (table[i].event < 0 || table[i].event >= AUDIO_NOTIFICATIONS)
            return false;
        positions[i].dwOffset = table[i].offset;
        positions[i].hEventNotify = dsound.events[table[i].event];
    }
    return SUCCEEDED(dsound.notify->SetNotificationPositions(AUDIO_NOTIFICATIONS, positions));
}

// The owner is settled first: our window has just been opened and is the one in front;
// without one the desktop stands in. The primary buffer's format is asked for and its
// result ignored: the stream buffer plays in its own format either way. When the
// positions are refused the notification interface goes at once, so close does not
// release it again.
static AudioOpenResult dsound_open(const AudioGeometry* geometry)
{
    dsound.owner = GetForegroundWindow();
    if (!dsound.owner)
        dsound.owner = GetDesktopWindow();
    if (FAILED(DirectSoundCreate(nullptr, &dsound.device, nullptr)))
        return AUDIO_FAIL_DEVICE;
    if (FAILED(dsound.device->SetCooperativeLevel(dsound.owner, DSSCL_PRIORITY)))
        return AUDIO_FAIL_COOPERATIVE_LEVEL;
    if (!dsound_create_primary())
        return AUDIO_FAIL_PRIMARY_BUFFER;
    WAVEFORMATEX wave = dsound_wave_format(geometry->format);
    dsound.primary->SetFormat(&wave);
    if (!dsound_create_stream(geometry->format, geometry->buffer_bytes))
        return AUDIO_FAIL_SECONDARY_BUFFER;
    if (!dsound_create_events())
        return AUDIO_FAIL_EVENTS;
    if (FAILED(dsound.stream->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&dsound.notify))))
        return AUDIO_FAIL_NOTIFY_INTERFACE;
    if (!dsound_set_notifications(geometry->notifications)) {
        dsound.notify->Release();
        dsound.notify = nullptr;
        return AUDIO_FAIL_NOTIFY_POSITIONS;
    }
    return AUDIO_OPENED;
}

static DWORD WINAPI dsound_thread(LPVOID)
{
    dsound.routine();
    return 0;
}

// The buffer is not written before play starts; the first write comes with the first
// notification.
static bool dsound_start(void (*feeder)(), uint32_t stack_bytes)
{
    dsound.stream->Play(0, 0, DSBPLAY_LOOPING);
    dsound.routine = feeder;
    dsound.thread = CreateThread(nullptr, stack_bytes, dsound_thread, nullptr, 0, nullptr);
    if (!dsound.thread)
        return false;
    SetThreadPriority(dsound.thread, THREAD_PRIORITY_NORMAL);
    return true;
}

static int dsound_wait()
{
    const DWORD result =
        MsgWaitForMultipleObjects(AUDIO_NOTIFICATIONS, dsound.events, FALSE, INFINITE, DSOUND_WAKE_MASK);
    if (result < WAIT_OBJECT_0 + AUDIO_NOTIFICATIONS)
        return static_cast<int>(result - WAIT_OBJECT_0);
    return -1;
}

struct DsoundLock {
    void* first;
    DWORD first_bytes;
    void* second;
    DWORD second_bytes;
};

static HRESULT dsound_lock(uint32_t offset, uint32_t bytes, DsoundLock* lock)
{
    return dsound.stream->Lock(offset, bytes, &lock->first, &lock->first_bytes, &lock->second, &lock->second_bytes,
                               0);
}

// A buffer whose memory the system took away (another program seized the device) is
// restored once and locked again; a lock that still fails gives the writer nothing. The
// lock gives up to two pieces; a range that does not wrap comes whole in the first.
static bool dsound_write(uint32_t offset, uint32_t bytes, AudioWriter writer)
{
    DsoundLock lock{};
    HRESULT result = dsound_lock(offset, bytes, &lock);
    if (result == DSERR_BUFFERLOST && SUCCEEDED(dsound.stream->Restore()))
        result = dsound_lock(offset, bytes, &lock);
    if (FAILED(result))
        return false;
    if (lock.first)
        writer(lock.first, lock.first_bytes);
    dsound.stream->Unlock(lock.first, lock.first_bytes, lock.second, lock.second_bytes);
    return lock.first != nullptr;
}

// The device object takes its buffers with it, so no notification fires after this. The
// feeder thread is left waiting on its events until the process ends.
static void dsound_close()
{
    if (dsound.thread)
        CloseHandle(dsound.thread);
    dsound.thread = nullptr;
    if (dsound.notify)
        dsound.notify->Release();
    dsound.notify = nullptr;
    dsound.device->Release();
    dsound.device = nullptr;
    dsound.primary = nullptr;
    dsound.stream = nullptr;
}

// Play ends with the device at close; the stream buffer is not stopped on its own.
static constexpr AudioBackEnd DSOUND_BACKEND = {
    .open = dsound_open,
    .start = dsound_start,
    .wait = dsound_wait,
    .write = dsound_write,
    .close = dsound_close,
};
static_assert(audio_backend_complete(DSOUND_BACKEND));

const AudioBackEnd* audio_default_backend() { return &DSOUND_BACKEND; }
