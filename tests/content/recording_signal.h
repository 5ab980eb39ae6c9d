// The known signal of the tests' recordings, which make_recording writes and the tests
// compare the built tracks with: on channel c a tone of 330 * (c + 1) Hz and one of 1234 Hz,
// both swelling and falling twice a second, so that a track out of place or out of time
// does not match it.
#pragma once
#include <cmath>

inline double recording_signal(int channel, double seconds)
{
    const double swell = 0.5 + 0.4 * std::sin(2 * M_PI * 2 * seconds);
    return swell * (0.45 * std::sin(2 * M_PI * 330 * (channel + 1) * seconds) +
                    0.2 * std::sin(2 * M_PI * 1234 * seconds));
}
