// The Windows audio back end: DirectSound with a primary buffer in the stream's format
// and a looping secondary buffer with two position notifications, a feeder thread of
// the kernel's own, and error boxes owned by the window in front.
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
static constexpr int DSOUND_EVENTS = 2;

struct DsoundState {
    HWND owner;
    IDirectSound* device;
    IDirectSoundBuffer* primary;
    IDirectSoundBuffer* stream;
    IDirectSoundNotify* notify;
    HANDLE events[DSOUND_EVENTS];
    HANDLE thread;
    void (*routine)();
};

static DsoundState dsound;

static WAVEFORMATEX dsound_wave_format(const AudioFormat* format)
{
    WAVEFORMATEX wave{};
    wave.wFormatTag = format->format_tag;
    wave.nChannels = format->channels;
    wave.nSamplesPerSec = format->frames_per_second;
    wave.nAvgBytesPerSec = format->bytes_per_second;
    wave.nBlockAlign = format->block_align;
    wave.wBitsPerSample = format->bits_per_sample;
    wave.cbSize = format->extra_size;
    return wave;
}

// The owner is settled once, before anything else: our window has just been opened and
// is the one in front; without one the boxes belong to the desktop.
static bool dsound_create_device(uint32_t buffer_bytes)
{
    (void)buffer_bytes;
    dsound.owner = GetForegroundWindow();
    if (!dsound.owner)
        dsound.owner = GetDesktopWindow();
    return SUCCEEDED(DirectSoundCreate(nullptr, &dsound.device, nullptr));
}

static bool dsound_set_priority_level()
{
    return SUCCEEDED(dsound.device->SetCooperativeLevel(dsound.owner, DSSCL_PRIORITY));
}

static bool dsound_create_primary()
{
    DSBUFFERDESC desc{};
    desc.dwSize = DSOUND_DESC_SIZE;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    return SUCCEEDED(dsound.device->CreateSoundBuffer(&desc, &dsound.primary, nullptr));
}

static void dsound_set_primary_format(const AudioFormat* format)
{
    WAVEFORMATEX wave = dsound_wave_format(format);
    dsound.primary->SetFormat(&wave);
}

static bool dsound_create_buffer(const AudioFormat* format, uint32_t bytes)
{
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

static bool dsound_get_notify()
{
    return SUCCEEDED(dsound.stream->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&dsound.notify)));
}

static bool dsound_set_notifications(const AudioNotification* table, int count)
{
    DSBPOSITIONNOTIFY positions[DSOUND_EVENTS];
    if (count < 1 || count > DSOUND_EVENTS)
        return false;
    for (int i = 0; i < count; ++i) {
        if (table[i].event < 0 || table[i].event >= DSOUND_EVENTS)
            return false;
        positions[i].dwOffset = table[i].offset;
        positions[i].hEventNotify = dsound.events[table[i].event];
    }
    return SUCCEEDED(dsound.notify->SetNotificationPositions(static_cast<DWORD>(count), positions));
}

static void dsound_release_notify()
{
    dsound.notify->Release();
    dsound.notify = nullptr;
}

static void dsound_play_looping() { dsound.stream->Play(0, 0, DSBPLAY_LOOPING); }

static DWORD WINAPI dsound_thread(LPVOID)
{
    dsound.routine();
    return 0;
}

static bool dsound_start_thread(void (*routine)(), uint32_t stack_bytes)
{
    dsound.routine = routine;
    dsound.thread = CreateThread(nullptr, stack_bytes, dsound_thread, nullptr, 0, nullptr);
    if (!dsound.thread)
        return false;
    SetThreadPriority(dsound.thread, THREAD_PRIORITY_NORMAL);
    return true;
}

static int dsound_wait()
{
    const DWORD result = MsgWaitForMultipleObjects(DSOUND_EVENTS, dsound.events, FALSE, INFINITE, DSOUND_WAKE_MASK);
    if (result < WAIT_OBJECT_0 + DSOUND_EVENTS)
        return static_cast<int>(result - WAIT_OBJECT_0);
    return -1;
}

static HRESULT dsound_lock_range(uint32_t offset, uint32_t bytes, AudioLock* lock)
{
    DWORD first_bytes = 0;
    DWORD second_bytes = 0;
    const HRESULT result =
        dsound.stream->Lock(offset, bytes, &lock->first, &first_bytes, &lock->second, &second_bytes, 0);
    lock->first_bytes = first_bytes;
    lock->second_bytes = second_bytes;
    return result;
}

// A buffer whose memory the system took away (another program seized the device) is
// restored once and locked again; a lock that still fails gives the fill nothing.
static bool dsound_lock(uint32_t offset, uint32_t bytes, AudioLock* lock)
{
    HRESULT result = dsound_lock_range(offset, bytes, lock);
    if (result == DSERR_BUFFERLOST && SUCCEEDED(dsound.stream->Restore()))
        result = dsound_lock_range(offset, bytes, lock);
    if (FAILED(result) || !lock->first) {
        *lock = AudioLock{};
        return false;
    }
    return true;
}

static void dsound_unlock(const AudioLock* lock)
{
    dsound.stream->Unlock(lock->first, lock->first_bytes, lock->second, lock->second_bytes);
}

// The device object takes its buffers with it, so no notification fires after this. The
// feeder thread is left waiting on its events until the process ends.
static void dsound_release_device()
{
    if (dsound.thread)
        CloseHandle(dsound.thread);
    dsound.thread = nullptr;
    dsound.device->Release();
    dsound.device = nullptr;
    dsound.primary = nullptr;
    dsound.stream = nullptr;
}

static void dsound_message_box(const char* caption, const char* text)
{
    MessageBoxA(dsound.owner, text, caption, MB_OK);
}

static const AudioBackEnd dsound_backend = {
    dsound_create_device, dsound_set_priority_level, dsound_create_primary, dsound_set_primary_format,
    dsound_create_buffer, dsound_create_events,      dsound_get_notify,     dsound_set_notifications,
    dsound_release_notify, dsound_play_looping,      dsound_start_thread,   dsound_wait,
    dsound_lock,          dsound_unlock,             dsound_release_device, dsound_message_box,
};

const AudioBackEnd* audio_default_backend() { return &dsound_backend; }
