#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What one block knows of the host's transport. The play head is read only on the audio thread;
// without one, or with a tempo of 0, everything that divides by the tempo runs at 120 BPM.
struct HostTiming
{
    static constexpr double fallbackBpm = 120.0;
    // Hosts have sent tempos no music has; rates derived from them overflow (an LFO rate becomes an
    // infinite float, a pitch NaN), so every tempo is held to this range first.
    static constexpr double minimumBpm = 1.0, maximumBpm = 999.0;

    // The fallback for a missing, zero, negative or non-finite tempo, else the tempo held to the range.
    static double saneBpm (double bpm) noexcept;

    double bpm = fallbackBpm;
    double ppqPosition = 0.0;
    bool hasPosition = false;
    bool isPlaying = false;

    static HostTiming read (juce::AudioPlayHead* playHead);

    // The same transport numSamples later, for a block that is processed in pieces.
    HostTiming advancedBy (int numSamples, double sampleRate) const noexcept;
};
