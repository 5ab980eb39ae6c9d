// An author's own recordings as the tracks: a `track` line of the manifest that
// names a sound file of the folder (WAV, FLAC, Ogg Vorbis, or another kind that
// libsndfile reads) rather than a score. The music builder reads it whole, makes it stereo
// at a rate the engine plays (44100 Hz, or 22050 Hz which the player doubles), and encodes
// it as its scores are. A file that cannot be read stops the build with the manifest's
// line, the file and libsndfile's reason.
#pragma once
#include "config.h"

#include <string>
#include <vector>

// The longest recording a track takes: the build holds it whole, and the reader fetches it
// with the issue.
constexpr double RECORDING_MAX_SECONDS = 600;
// libvorbisenc's quality for a recording, about 96 kbit/s at 44100 Hz in stereo.
constexpr float RECORDING_QUALITY = 0.2f;

struct Recording {
    ConfigLine line;   // the manifest's track line
    std::string path;  // the file
    std::string file;  // the track in the data folder: the recording's name with ".ogg"
    int rate = 0;      // the track's: 22050 for a recording of 22050 Hz or less, else 44100
    int serial = 0;    // the Ogg stream's number, from the track's name
};

// Whether a track line's file is a recording: any but a score's ".txt".
bool recording_named(const std::string& name);

// The recording a track line names, a file of source_dir: opened and checked (mono or
// stereo, a rate of 1 to 192000 Hz, at most RECORDING_MAX_SECONDS long).
Recording recording_open(const ConfigLine& line, const std::string& source_dir);

// Its samples, left and right interleaved at recording.rate, each in -1 ... 1.
std::vector<float> recording_render(const Recording& recording);
