// A music score read from its text source: song settings, instruments, note patterns,
// sections built from patterns, and the order in which the sections play. Reading it
// gives the list of timed notes that the synthesiser plays.
#pragma once
#include <string>
#include <vector>

struct Instrument {
    std::string name;
    std::string wave;        // sine, triangle, saw, pulse, fm, kick, snare, hat
    double attack = 0.01;    // seconds to full level
    double decay = 0.2;      // seconds for the fall toward the sustain level
    double sustain = 0.7;    // level held while the note lasts, 0 ... 1
    double release = 0.2;    // seconds of fade after the note ends
    double gain = 0.2;
    double pan = 0;          // -1 left ... 1 right
    double duty = 0.5;       // pulse width
    double cutoff = 8000;    // low-pass corner, Hz
    double vibrato_rate = 0; // Hz
    double vibrato_depth = 0;// fraction of the frequency
    double detune = 0;       // fraction between the three oscillators of a saw
    double fm_ratio = 2;     // modulator frequency over carrier frequency
    double fm_index = 0;     // modulation depth at the note's start
    double echo = 0;         // share sent to the echo
};

struct Note {
    int instrument;          // index into Score::instruments
    double start;            // seconds
    double length;           // seconds the note is held
    double frequency;        // Hz; 0 for drums
    double velocity;         // 0 ... 1
};

struct Score {
    std::string file;        // output name, "music1.ogg"
    int file_line = 0;       // the score's line that names it
    std::string title;
    int rate = 44100;
    double tempo = 100;      // beats a minute
    int meter = 4;           // beats a bar
    double quality = 0.2;    // Vorbis quality
    int serial = 1;          // Ogg stream serial
    double echo_beats = 0.75;
    double echo_feedback = 0.3;
    double echo_mix = 0.3;
    double tail = 3;         // seconds after the last bar
    double fade = 2;         // seconds of fade at the end
    double seconds = 0;      // total length
    std::vector<Instrument> instruments;
    std::vector<Note> notes;
};

Score score_read(const std::string& path);
