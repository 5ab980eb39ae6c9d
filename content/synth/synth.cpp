// Offline synthesis of a score; see synth.h. Everything is computed from the score alone
// (noise from a fixed generator), so the same score always gives the same samples.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double TWO_PI = 6.283185307179586;

// Band-limited step correction for the saw and pulse edges.
double synth_blep(double phase, double step)
{
    if (phase < step) {
        double t = phase / step;
        return t + t - t * t - 1;
    }
    if (phase > 1 - step) {
        double t = (phase - 1) / step;
        return t * t + t + t + 1;
    }
    return 0;
}

struct Noise {
    uint32_t state;
    double next()
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1 << 23) - 1.0;
    }
};

double synth_envelope(const Instrument& in, double t, double held)
{
    auto level = [&](double at) {
        if (at < in.attack)
            return at / in.attack;
        return in.sustain + (1 - in.sustain) * std::exp(-(at - in.attack) / in.decay);
    };
    if (t < held)
        return level(t);
    return level(held) * std::exp(-(t - held) * 6.9 / in.release);
}

// Seconds a note sounds, its release or drum decay included.
double synth_duration(const Instrument& in, const Note& note)
{
    if (in.wave == "kick")
        return 0.6;
    if (in.wave == "snare")
        return 0.35;
    if (in.wave == "hat")
        return 0.12;
    return note.length + in.release;
}

double synth_drum(const Instrument& in, double t, double& phase, double rate, Noise& noise, double& high)
{
    if (in.wave == "kick") {
        double frequency = 48 + 110 * std::exp(-t * 28);
        phase += frequency / rate;
        return std::sin(TWO_PI * phase) * std::exp(-t * 6.5);
    }
    double white = noise.next();
    double bright = white - high;  // first difference: a gentle high-pass
    high = white;
    if (in.wave == "snare") {
        phase += 185 / rate;
        return bright * 0.6 * std::exp(-t * 16) + std::sin(TWO_PI * phase) * 0.5 * std::exp(-t * 24);
    }
    return bright * 0.5 * std::exp(-t * 40);
}

void synth_note(const Score& score, const Note& note, uint32_t seed, std::vector<float>& dry, std::vector<float>& send)
{
    const Instrument& in = score.instruments[note.instrument];
    double rate = score.rate;
    size_t first = static_cast<size_t>(std::llround(note.start * rate));
    size_t count = static_cast<size_t>(synth_duration(in, note) * rate);
    double left = std::cos((in.pan + 1) * TWO_PI / 8) * in.gain * note.velocity;
    double right = std::sin((in.pan + 1) * TWO_PI / 8) * in.gain * note.velocity;
    double corner = 1 - std::exp(-TWO_PI * std::min(in.cutoff, rate * 0.45) / rate);
    bool drum = in.wave == "kick" || in.wave == "snare" || in.wave == "hat";
    double phases[3] = {0, 0.31, 0.67};
    double low1 = 0, low2 = 0, high = 0;
    Noise noise{seed * 2654435761u + 12345u};
    for (size_t i = 0; i < count && first + i < dry.size() / 2; i++) {
        double t = i / rate;
        double value;
        if (drum) {
            value = synth_drum(in, t, phases[0], rate, noise, high);
        } else {
            double vibrato = 1 + in.vibrato_depth * std::sin(TWO_PI * in.vibrato_rate * t) * std::min(1.0, t * 2);
            double frequency = note.frequency * vibrato;
            double step = frequency / rate;
            value = 0;
            if (in.wave == "saw") {
                for (int k = 0; k < 3; k++) {
                    double kstep = step * (1 + (k - 1) * in.detune);
                    value += (2 * phases[k] - 1 - synth_blep(phases[k], kstep)) / 3;
                    phases[k] = std::fmod(phases[k] + kstep, 1.0);
                }
            } else {
                double p = phases[0];
                if (in.wave == "sine")
                    value = std::sin(TWO_PI * p);
                else if (in.wave == "triangle")
                    value = 1 - 4 * std::fabs(p - 0.5);
                else if (in.wave == "pulse")
                    value = (p < in.duty ? 1 : -1) + synth_blep(p, step) - synth_blep(std::fmod(p + 1 - in.duty, 1.0), step);
                else  // fm: a sine whose phase is moved by a second sine that fades
                    value = std::sin(TWO_PI * p + in.fm_index * std::exp(-t * 3) * std::sin(TWO_PI * p * in.fm_ratio));
                phases[0] = std::fmod(p + step, 1.0);
            }
            value *= synth_envelope(in, t, note.length);
        }
        low1 += (value - low1) * corner;
        low2 += (low1 - low2) * corner;
        size_t at = 2 * (first + i);
        dry[at] += static_cast<float>(low2 * left);
        dry[at + 1] += static_cast<float>(low2 * right);
        send[at] += static_cast<float>(low2 * left * in.echo);
        send[at + 1] += static_cast<float>(low2 * right * in.echo);
    }
}

// Ping-pong echo: each repeat crosses to the other side and loses some level.
void synth_echo(const Score& score, std::vector<float>& dry, const std::vector<float>& send)
{
    size_t delay = static_cast<size_t>(score.echo_beats * 60.0 / score.tempo * score.rate);
    size_t frames = dry.size() / 2;
    std::vector<float> line(dry.size(), 0.0f);
    for (size_t n = 0; n < frames; n++) {
        float back_left = n >= delay ? line[2 * (n - delay) + 1] : 0.0f;
        float back_right = n >= delay ? line[2 * (n - delay)] : 0.0f;
        line[2 * n] = send[2 * n] + static_cast<float>(score.echo_feedback) * back_left;
        line[2 * n + 1] = send[2 * n + 1] + static_cast<float>(score.echo_feedback) * back_right;
        dry[2 * n] += static_cast<float>(score.echo_mix) * back_left;
        dry[2 * n + 1] += static_cast<float>(score.echo_mix) * back_right;
    }
}

}  // namespace

std::vector<float> synth_render(const Score& score)
{
    size_t frames = static_cast<size_t>(score.seconds * score.rate);
    std::vector<float> dry(frames * 2, 0.0f);
    std::vector<float> send(frames * 2, 0.0f);
    for (size_t i = 0; i < score.notes.size(); i++)
        synth_note(score, score.notes[i], static_cast<uint32_t>(i), dry, send);
    synth_echo(score, dry, send);

    size_t fade = std::min(frames, static_cast<size_t>(score.fade * score.rate));
    for (size_t n = frames - fade; n < frames; n++) {
        float gain = static_cast<float>(frames - n) / static_cast<float>(fade);
        dry[2 * n] *= gain * gain;
        dry[2 * n + 1] *= gain * gain;
    }
    float peak = 0;
    for (float sample : dry)
        peak = std::max(peak, std::fabs(sample));
    if (peak > 0)
        for (float& sample : dry)
            sample *= 0.9f / peak;
    return dry;
}
