// Decoding one half of the stream buffer: music_fill beside its peer, Tremor's own ov_read
// loop over the same bytes, with each time as a fraction of the half's playing time. Before
// the benchmarks, the stack that the fill path uses is measured on a painted stack.
#include <benchmark/benchmark.h>

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sound/music.h"
#include "sound/sound.h"

namespace {

constexpr int32_t HALF_FRAMES = 8192;
constexpr double HALF_SECONDS = HALF_FRAMES / 44100.0;

std::string bench_track(const char* name)
{
    return std::string(BENCH_TRACKS_DIR) + "/" + name + ".ogg";
}

// Seconds per half of the last run of each benchmark, for the ratios printed at the end.
double fill_seconds[2];
double peer_seconds;

void music_restart(const char* name)
{
    music_close();
    music_open(bench_track(name).c_str());
}

void music_fill_half(benchmark::State& state, const char* name, double* seconds)
{
    SoundControl control{};
    std::vector<int16_t> half(HALF_FRAMES * 2);
    music_restart(name);
    double total = 0;
    for (auto _ : state) {
        if (!g_music.playing) {
            state.PauseTiming();
            music_restart(name);
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        music_fill(&control, half.data(), HALF_FRAMES);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(half.data());
    }
    *seconds = total / double(state.iterations());
    state.counters["of_half_time"] = *seconds / HALF_SECONDS;
    music_close();
}

void BM_music_fill_44100(benchmark::State& state) { music_fill_half(state, "n44", &fill_seconds[0]); }
void BM_music_fill_22050_doubled(benchmark::State& state) { music_fill_half(state, "n22", &fill_seconds[1]); }

// The peer: the same 32768 bytes asked of Tremor directly, no silence pass, no hand-over.
void BM_tremor_ov_read_44100(benchmark::State& state)
{
    std::vector<char> half(HALF_FRAMES * 4);
    OggVorbis_File decoder;
    auto open = [&] {
        FILE* file = std::fopen(bench_track("n44").c_str(), "rb");
        return file && ov_open(file, &decoder, nullptr, 0) == 0;
    };
    if (!open()) {
        state.SkipWithError("cannot open the bench track");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int outstanding = int(half.size());
        char* out = half.data();
        int section = 0;
        bool ended = false;
        while (outstanding > 0) {
            const long got = ov_read(&decoder, out, outstanding, &section);
            if (got <= 0) {
                ended = got == 0;
                break;
            }
            out += got;
            outstanding -= int(got);
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(half.data());
        if (ended) {
            state.PauseTiming();
            ov_clear(&decoder);
            open();
            state.ResumeTiming();
        }
    }
    ov_clear(&decoder);
    peer_seconds = total / double(state.iterations());
    state.counters["of_half_time"] = peer_seconds / HALF_SECONDS;
}

BENCHMARK(BM_music_fill_44100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_music_fill_22050_doubled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_tremor_ov_read_44100)->Unit(benchmark::kMicrosecond);

// The deepest point the fill path reaches: a thread runs on a stack painted with one byte
// value, plays both tracks to their end, and the untouched bytes are counted from the far
// end of the stack.
constexpr size_t PROBE_STACK = 1024 * 1024;
constexpr uint8_t PAINT = 0xA5;

size_t measure_fill_stack()
{
    std::vector<uint8_t> stack(PROBE_STACK, PAINT);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, stack.data(), stack.size());
    pthread_t thread;
    pthread_create(
        &thread, &attributes,
        [](void*) -> void* {
            SoundControl control{};
            static int16_t half[HALF_FRAMES * 2];
            for (const char* name : {"n44", "n22"}) {
                music_restart(name);
                while (g_music.playing)
                    music_fill(&control, half, HALF_FRAMES);
            }
            music_close();
            return nullptr;
        },
        nullptr);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    size_t untouched = 0;
    while (untouched < stack.size() && stack[untouched] == PAINT)
        ++untouched;
    return stack.size() - untouched;
}

}  // namespace

int main(int argc, char** argv)
{
    const size_t used = measure_fill_stack();
    std::printf("fill path stack peak (music_fill + Tremor, whole tracks at 44100 and 22050 Hz): %zu bytes; "
                "feeder stack given: %u bytes\n",
                used, SOUND_THREAD_STACK);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (peer_seconds > 0) {
        std::printf("music_fill 44100 / tremor ov_read: %.3f\n", fill_seconds[0] / peer_seconds);
        std::printf("music_fill 22050 doubled / tremor ov_read 44100: %.3f\n", fill_seconds[1] / peer_seconds);
    }
    std::printf("one half (8192 frames) as a fraction of 0.186 s: 44100 Hz %.4f, 22050 Hz doubled %.4f\n",
                fill_seconds[0] / HALF_SECONDS, fill_seconds[1] / HALF_SECONDS);
    return 0;
}
