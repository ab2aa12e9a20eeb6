/*
 * Measures a one-shot on channel 0 and maps three traits to a drum note: how long it stays
 * audible, how often it changes sign, and what share of its energy a 200 Hz one-pole low-pass
 * keeps. Each trait is measured only up to the last sample still audible, so a quiet tail does not
 * dilute it. noteFor then tests the traits in a fixed order.
 */
#include "content/DrumSoundClassifier.h"

#include <cmath>

namespace
{
    constexpr int minimumSamples = 64;
    constexpr float silencePeak = 1.0e-5f;
    // A sample counts as audible when its magnitude is at least 5% of the peak within the first
    // second.
    constexpr float audibleShareOfPeak = 0.05f;
    constexpr double lowPassCornerHz = 200.0;

    struct SoundTraits
    {
        double seconds = 0.0;
        double crossingRate = 0.0;
        double lowShare = 0.0;
    };

    // Index of the last sample at or above the audible share of the peak (0 when none is).
    int lastAudibleIndex (const float* x, int length, float peak)
    {
        auto end = length - 1;
        while (end > 0 && std::abs (x[end]) < audibleShareOfPeak * peak)
            --end;
        return end;
    }

    double crossingRate (const float* x, int end)
    {
        if (end < 1)
            return 0.0;
        int crossings = 0;
        for (int i = 1; i <= end; ++i)
            if ((x[i] >= 0.0f) != (x[i - 1] >= 0.0f))
                ++crossings;
        return (double) crossings / end;
    }

    // The share of the energy that a one-pole low-pass at 200 Hz lets through.
    double lowFrequencyShare (const float* x, int end, double sampleRate)
    {
        // At 48000 Hz, a is about exp(-0.0262), roughly 0.974, so each output keeps 97.4% of the
        // last one and takes 2.6% of the input.
        const auto a = std::exp (-2.0 * juce::MathConstants<double>::pi * lowPassCornerHz / sampleRate);
        double y = 0.0, low = 0.0, total = 0.0;
        for (int i = 0; i <= end; ++i)
        {
            y = (1.0 - a) * x[i] + a * y;
            low += y * y;
            total += (double) x[i] * x[i];
        }
        return total > 0.0 ? low / total : 0.0;
    }

    // Order matters here. A long sound with a crossing rate between 0.2 and 0.28 is taken as a
    // crash before the snare test runs, so the snare band above 0.2 only ever catches short
    // sounds.
    int noteFor (const SoundTraits& sound)
    {
        const auto isShort = sound.seconds < 0.3;
        if (sound.lowShare > 0.6 && isShort)
            return 36;
        if (sound.crossingRate > 0.35)
            return isShort ? 42 : 49;
        if (sound.crossingRate > 0.2 && ! isShort)
            return 49;
        if (sound.crossingRate >= 0.06 && sound.crossingRate <= 0.28 && sound.lowShare >= 0.22)
            return 38;
        return -1;
    }
}

int drumNoteFromAudio (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    if (audio.getNumSamples() < minimumSamples || audio.getNumChannels() < 1 || ! (sampleRate > 0.0))
        return -1;

    // At most one second: a drum's character is in its attack and early decay.
    const auto length = (int) juce::jmin (sampleRate, (double) audio.getNumSamples());
    const auto* x = audio.getReadPointer (0);
    const auto peak = audio.getMagnitude (0, 0, length);
    if (! (peak >= silencePeak))
        return -1;

    const auto end = lastAudibleIndex (x, length, peak);
    // The length counts the last audible sample itself: end 14399 at 48000 Hz gives exactly 0.3 s,
    // which is not short.
    return noteFor ({ (end + 1) / sampleRate, crossingRate (x, end), lowFrequencyShare (x, end, sampleRate) });
}
