/*
 * Makes test sines and measures them: makeSine writes one sine into every channel, amplitudeAt
 * reads back one frequency's amplitude, and toDecibels converts a gain.
 */
#include "support/Signals.h"

#include <cmath>

namespace testing_support
{
    juce::AudioBuffer<float> makeSine (double hz, double sampleRate, int numSamples, float amplitude, int numChannels)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int t = 0; t < numSamples; ++t)
        {
            // Phase is computed anew from the sample index in double, so no error builds up over
            // long buffers.
            const auto value = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * t / sampleRate);
            for (int channel = 0; channel < numChannels; ++channel)
                buffer.setSample (channel, t, value);
        }
        return buffer;
    }

    double amplitudeAt (const float* samples, int count, double hz, double sampleRate)
    {
        const auto w = juce::MathConstants<double>::twoPi * hz / sampleRate;
        double re = 0.0, im = 0.0;
        for (int t = 0; t < count; ++t)
        {
            re += samples[t] * std::cos (w * t);
            im -= samples[t] * std::sin (w * t);
        }
        // Doubling and dividing by count gives a sine's peak amplitude: a sine of amplitude 0.5
        // spanning whole cycles reads back 0.5. Without a window, other frequencies leak into the
        // result.
        return 2.0 * std::sqrt (re * re + im * im) / count;
    }

    // A gain of 0.5 gives about -6.02; a gain of 0 gives minus infinity.
    double toDecibels (double gain) { return 20.0 * std::log10 (gain); }
}
