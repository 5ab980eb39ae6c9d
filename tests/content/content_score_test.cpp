// The music builder's score reader and synthesiser: note names to frequencies, pattern
// timing within sections, and the synthesised sound of a single note.
#include "support/temp_dir.h"

#include "score.h"
#include "synth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const char* SCORE = R"(
[song]
file test.ogg
title "Test"
rate 8000
tempo 120          # half a second a beat
meter 2
quality 0.1
serial 7
echo 1 0 0
tail 1
fade 0.001
play one two

[instruments]
tone  sine  attack 0.001 decay 10 sustain 1 release 0.01 gain 0.5 pan -1
drum  kick  gain 0.3

[patterns]
notes tone a4:1 c4+e4+g4:0.5 -:0.5
beat  drum x:0.5 -:0.5

[sections]
one 1 notes beat
two 2 notes
)";

TEST(ContentScore, ReadsPitchesChordsAndRepeatedPatternsInTime)
{
    TempWorkDir dir;
    write_file("score.txt", SCORE);
    Score score = score_read("score.txt");
    EXPECT_EQ(score.file, "test.ogg");
    EXPECT_EQ(score.rate, 8000);
    EXPECT_EQ(score.serial, 7);
    // bars: one (2 beats) + two (4 beats) = 6 beats of 0.5 s, then a tail of 1 s
    EXPECT_DOUBLE_EQ(score.seconds, 4.0);

    struct Expected {
        int instrument;
        double start, length, frequency;
    };
    const Expected expected[] = {
        {0, 0.0, 0.5, 440.0},    {0, 0.5, 0.25, 261.626}, {0, 0.5, 0.25, 329.628}, {0, 0.5, 0.25, 391.995},
        {1, 0.0, 0.25, 0.0},     {1, 0.5, 0.25, 0.0},
        {0, 1.0, 0.5, 440.0},    {0, 1.5, 0.25, 261.626}, {0, 1.5, 0.25, 329.628}, {0, 1.5, 0.25, 391.995},
        {0, 2.0, 0.5, 440.0},    {0, 2.5, 0.25, 261.626}, {0, 2.5, 0.25, 329.628}, {0, 2.5, 0.25, 391.995},
    };
    ASSERT_EQ(score.notes.size(), std::size(expected));
    for (size_t i = 0; i < score.notes.size(); i++) {
        EXPECT_EQ(score.notes[i].instrument, expected[i].instrument) << i;
        EXPECT_DOUBLE_EQ(score.notes[i].start, expected[i].start) << i;
        EXPECT_DOUBLE_EQ(score.notes[i].length, expected[i].length) << i;
        EXPECT_NEAR(score.notes[i].frequency, expected[i].frequency, 0.001) << i;
    }
}

TEST(ContentScore, SynthPlaysANoteAtItsPitchOnItsSide)
{
    TempWorkDir dir;
    write_file("score.txt", R"(
[song]
file test.ogg
title "Test"
rate 8000
tempo 60
meter 1
quality 0.1
serial 7
echo 1 0 0
tail 1
fade 0.001
play one
[instruments]
tone  sine  attack 0.001 decay 10 sustain 1 release 0.01 gain 0.5 pan -0.5
[patterns]
a tone a4:1
[sections]
one 1 a
)");
    Score score = score_read("score.txt");
    std::vector<float> samples = synth_render(score);
    ASSERT_EQ(samples.size(), 2u * 8000 * 2);
    // 440 Hz: 440 rising zero crossings in the held second.
    int crossings = 0;
    float peak_left = 0, peak_right = 0;
    for (size_t n = 1; n < 8000; n++) {
        crossings += samples[2 * (n - 1)] < 0 && samples[2 * n] >= 0;
        peak_left = std::max(peak_left, std::fabs(samples[2 * n]));
        peak_right = std::max(peak_right, std::fabs(samples[2 * n + 1]));
    }
    EXPECT_NEAR(crossings, 440, 2);
    EXPECT_NEAR(peak_left, 0.9f, 0.01f) << "the track is scaled to a peak of 0.9";
    EXPECT_LT(peak_right, peak_left * 0.5f) << "panned toward the left";
    // After the note and its release the second that follows is silent.
    for (size_t n = 8000 + 200; n < 16000; n++)
        ASSERT_LT(std::fabs(samples[2 * n]), 1e-3f) << n;
}

}  // namespace
