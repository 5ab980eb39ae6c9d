// Score reader; see score.h. A note word is PITCH:BEATS or PITCH:BEATS:VELOCITY, where
// PITCH is a note name with octave (c4 is middle C, c#4 and db4 the key above), a chord
// of names joined by '+', 'x' for a drum hit, or '-' for a rest.
#include "score.h"

#include "config.h"

#include <cmath>
#include <map>

namespace {

struct Pattern {
    int instrument;
    double beats;  // length of one pass
    struct Step {
        std::vector<double> frequencies;  // empty for a rest; {0} for a drum hit
        double beats;
        double velocity;
    };
    std::vector<Step> steps;
};

double score_pitch(const ConfigLine& line, const std::string& name)
{
    static const std::map<char, int> steps = {{'c', 0}, {'d', 2}, {'e', 4}, {'f', 5}, {'g', 7}, {'a', 9}, {'b', 11}};
    auto found = name.empty() ? steps.end() : steps.find(name[0]);
    if (found == steps.end())
        config_fail(line.file, line.number, "'" + name + "' is not a note");
    size_t i = 1;
    int semitone = found->second;
    if (i < name.size() && name[i] == '#') {
        semitone++;
        i++;
    } else if (i < name.size() && name[i] == 'b') {
        semitone--;
        i++;
    }
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8')
        config_fail(line.file, line.number, "'" + name + "' is not a note");
    int midi = (name[i] - '0' + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

double score_value(const ConfigLine& line, const std::string& text)
{
    ConfigLine single{line.file, line.number, line.section, {text}};
    return config_number(single, 0);
}

Pattern::Step score_step(const ConfigLine& line, const std::string& word)
{
    size_t colon = word.find(':');
    if (colon == std::string::npos)
        config_fail(line.file, line.number, "'" + word + "' needs :BEATS");
    std::string pitch = word.substr(0, colon);
    std::string rest = word.substr(colon + 1);
    size_t second = rest.find(':');
    Pattern::Step step;
    step.beats = score_value(line, rest.substr(0, second));
    step.velocity = second == std::string::npos ? 1.0 : score_value(line, rest.substr(second + 1));
    if (step.beats <= 0)
        config_fail(line.file, line.number, "'" + word + "' has no length");
    if (pitch == "x") {
        step.frequencies.push_back(0);
    } else if (pitch != "-") {
        size_t start = 0;
        while (start <= pitch.size()) {
            size_t plus = pitch.find('+', start);
            if (plus == std::string::npos)
                plus = pitch.size();
            step.frequencies.push_back(score_pitch(line, pitch.substr(start, plus - start)));
            start = plus + 1;
        }
    }
    return step;
}

void score_instrument(Score& score, const ConfigLine& line)
{
    static const std::vector<std::string> waves = {"sine", "triangle", "saw", "pulse", "fm", "kick", "snare", "hat"};
    Instrument instrument;
    instrument.name = line.words[0];
    instrument.wave = config_word(line, 1);
    bool known = false;
    for (const std::string& wave : waves)
        known = known || wave == instrument.wave;
    if (!known)
        config_fail(line.file, line.number, "unknown wave '" + instrument.wave + "'");
    const std::map<std::string, double*> keys = {
        {"attack", &instrument.attack},   {"decay", &instrument.decay},
        {"sustain", &instrument.sustain}, {"release", &instrument.release},
        {"gain", &instrument.gain},       {"pan", &instrument.pan},
        {"duty", &instrument.duty},       {"cutoff", &instrument.cutoff},
        {"vibrato", &instrument.vibrato_rate}, {"depth", &instrument.vibrato_depth},
        {"detune", &instrument.detune},   {"ratio", &instrument.fm_ratio},
        {"index", &instrument.fm_index},  {"echo", &instrument.echo}};
    for (size_t i = 2; i < line.words.size(); i += 2) {
        auto key = keys.find(line.words[i]);
        if (key == keys.end())
            config_fail(line.file, line.number, "unknown setting '" + line.words[i] + "'");
        *key->second = config_number(line, i + 1);
    }
    if (instrument.attack <= 0 || instrument.decay <= 0 || instrument.release <= 0)
        config_fail(line.file, line.number, "attack, decay and release must be above 0");
    score.instruments.push_back(instrument);
}

int score_find_instrument(const Score& score, const ConfigLine& line, const std::string& name)
{
    for (size_t i = 0; i < score.instruments.size(); i++)
        if (score.instruments[i].name == name)
            return static_cast<int>(i);
    config_fail(line.file, line.number, "no instrument '" + name + "'");
}

}  // namespace

Score score_read(const std::string& path)
{
    std::vector<ConfigLine> lines = config_read(path);
    Score score;
    auto song = [&](const char* key) -> const ConfigLine& { return config_one(lines, "song", key); };
    score.file = config_word(song("file"), 1);
    score.file_line = song("file").number;
    score.title = config_word(song("title"), 1);
    score.rate = config_int(song("rate"), 1);
    score.tempo = config_number(song("tempo"), 1);
    score.meter = config_int(song("meter"), 1);
    score.quality = config_number(song("quality"), 1);
    score.serial = config_int(song("serial"), 1);
    score.echo_beats = config_number(song("echo"), 1);
    score.echo_feedback = config_number(song("echo"), 2);
    score.echo_mix = config_number(song("echo"), 3);
    score.tail = config_number(song("tail"), 1);
    score.fade = config_number(song("fade"), 1);
    if (score.rate < 8000 || score.tempo <= 0 || score.meter <= 0)
        content_fail(path + ": rate, tempo and meter must be positive");

    std::map<std::string, Pattern> patterns;
    std::map<std::string, std::pair<int, std::vector<std::string>>> sections;
    for (const ConfigLine& line : lines) {
        if (line.section == "instruments") {
            score_instrument(score, line);
        } else if (line.section == "patterns") {
            Pattern pattern;
            pattern.instrument = score_find_instrument(score, line, config_word(line, 1));
            pattern.beats = 0;
            for (size_t i = 2; i < line.words.size(); i++) {
                pattern.steps.push_back(score_step(line, line.words[i]));
                pattern.beats += pattern.steps.back().beats;
            }
            if (pattern.steps.empty())
                config_fail(line.file, line.number, "a pattern needs notes");
            patterns[line.words[0]] = pattern;
        } else if (line.section == "sections") {
            std::vector<std::string> names(line.words.begin() + 2, line.words.end());
            int bars = config_int(line, 1);
            for (const std::string& name : names) {
                auto pattern = patterns.find(name);
                if (pattern == patterns.end())
                    config_fail(line.file, line.number, "no pattern '" + name + "'");
                // A pattern repeats a whole number of times in its section, so none is cut off.
                double passes = bars * score.meter / pattern->second.beats;
                if (std::fabs(passes - std::round(passes)) > 1e-9)
                    config_fail(line.file, line.number, "pattern '" + name + "' does not fill the section's bars");
            }
            sections[line.words[0]] = {bars, names};
        }
    }

    double beat = 60.0 / score.tempo;
    double bar_start = 0;
    for (const ConfigLine* line : config_find(lines, "song", "play")) {
        for (size_t w = 1; w < line->words.size(); w++) {
            auto section = sections.find(line->words[w]);
            if (section == sections.end())
                config_fail(line->file, line->number, "no section '" + line->words[w] + "'");
            double section_beats = section->second.first * score.meter;
            for (const std::string& name : section->second.second) {
                const Pattern& pattern = patterns[name];
                for (double at = 0; at + 1e-9 < section_beats; at += pattern.beats) {
                    double position = at;
                    for (const Pattern::Step& step : pattern.steps) {
                        for (double frequency : step.frequencies)
                            score.notes.push_back({pattern.instrument, (bar_start + position) * beat,
                                                   step.beats * beat, frequency, step.velocity});
                        position += step.beats;
                    }
                }
            }
            bar_start += section_beats;
        }
    }
    if (score.notes.empty())
        content_fail(path + ": the song plays no notes");
    score.seconds = bar_start * beat + score.tail;
    return score;
}
