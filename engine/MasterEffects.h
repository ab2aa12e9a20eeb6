#pragma once

#include "engine/HostTiming.h"

// The master effects chain that shapes the engines' sum once per block at the host rate.
// It holds the gate clock, which the block processing also reads to find the gate step.
class MasterEffects
{
public:
    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    void reset();
    void process (juce::AudioBuffer<float>& buffer, const HostTiming& timing);

    // Gate position in sixteenth notes (0..16) while the host gives none.
    double getFreeRunningGatePosition() const noexcept { return gateClock; }

private:
    double gateClock = 0.0;
};
