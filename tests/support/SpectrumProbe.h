/*
 * Measures one frequency's amplitude through a Hann-windowed single-bin DFT, and converts ratios
 * to decibels with a floor.
 */
#pragma once

#include <cmath>
#include <vector>

namespace testing_support
{
    // Amplitude of the sinusoid at frequency hz in a signal, through a Hann-windowed single-bin DFT.
    inline double amplitudeAt (const float* samples, int count, double hz, double sampleRate)
    {
        constexpr double twoPi = 6.283185307179586;
        double re = 0.0, im = 0.0, windowSum = 0.0;
        for (int n = 0; n < count; ++n)
        {
            // The window runs from 0 at the first sample to 1 midway and back to 0 at the last.
            // count must be at least 2, since count - 1 is a divisor.
            const auto w = 0.5 - 0.5 * std::cos (twoPi * n / (count - 1));
            const auto angle = twoPi * hz * n / sampleRate;
            re += samples[n] * w * std::cos (angle);
            im -= samples[n] * w * std::sin (angle);
            windowSum += w;
        }
        // Dividing by the window's sum instead of count undoes the window's loss, so a sine of
        // amplitude 1 still reads about 1.
        return 2.0 * std::sqrt (re * re + im * im) / windowSum;
    }

    // The 1e-12 floor turns silence into -240 dB instead of minus infinity.
    inline double decibels (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1.0e-12)); }
}
