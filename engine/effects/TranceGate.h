#pragma once

#include "engine/common/HostTiming.h"

#include <array>

// The 16-step gate: a level per sixteenth note, optionally shaped into a plucked pulse, following
// the host's bar position while it plays and its own clock otherwise.
class TranceGate
{
public:
    static constexpr int numSteps = 16;

    struct Pattern
    {
        std::array<float, numSteps> level {};      // 0, 1/3, 2/3 or 1
        std::array<bool, numSteps> retrigger {};
    };

    void prepare (double sampleRate);
    // Back to full level at once (a preset change must not start from a closed gate).
    void resetLevel() noexcept { level = 1.0f; }

    // Multiplies every channel by the smoothed gate level; returns the step at the block's end.
    int process (float* const* channels, int numChannels, int numSamples, const HostTiming& timing,
                 const Pattern& pattern);

    // Position in sixteenth notes, 0..16, where the last block ended.
    double getClock() const noexcept { return clock; }
    float getLevel() const noexcept { return level; }

    static int stepAt (double position) noexcept { return (int) position % numSteps; }
    static double startPosition (const HostTiming& timing, double freeRunningClock) noexcept;

private:
    double sampleRate = 44100.0;
    double clock = 0.0;
    float level = 1.0f;
    float smoothing = 1.0f;
};
