#pragma once

#include "support/Signals.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace testing_support
{
    // A ramp from 0 up to (length - 1) / length: each frame's value tells its position.
    juce::AudioBuffer<float> makeRamp (int numSamples);

    void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample = 24);
    void writeAiff (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample = 24);

    // A 16-bit WAV written by hand, whose header claims claimedDataBytes of audio while the file holds
    // only the given audio's frames.
    void writeWavClaiming (const juce::File& file, const juce::AudioBuffer<float>& audio, int sampleRate,
                           juce::uint32 claimedDataBytes);

    // Cuts the file's last bytes off, as an interrupted copy would.
    void cutShort (const juce::File& file, size_t bytes);

    // Frequency from the rising zero crossings of a channel (interpolated between samples).
    double measureFrequency (const juce::AudioBuffer<float>& audio, int channel, int startSample, int numSamples,
                             double sampleRate);

    // Index of the last sample whose magnitude exceeds the threshold on any channel, -1 when none does.
    int lastAudibleSample (const juce::AudioBuffer<float>& audio, float threshold = 1.0e-4f);
}

namespace testing_support
{
    // Polls the condition until it holds or the time-out passes; true when it held.
    template <typename Condition>
    bool waitUntil (Condition condition, int timeoutMs = 20000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            juce::Thread::sleep (2);
        }
        return true;
    }
}
