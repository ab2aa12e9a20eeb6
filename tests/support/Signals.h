#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace testing_support
{
    // Fills every channel with the same sine.
    juce::AudioBuffer<float> makeSine (double hz, double sampleRate, int numSamples, float amplitude = 1.0f,
                                       int numChannels = 1);

    // Amplitude of the component at hz over count samples (a single-bin DFT).
    double amplitudeAt (const float* samples, int count, double hz, double sampleRate);

    double toDecibels (double gain);
}
