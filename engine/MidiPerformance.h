#pragma once

#include "engine/HostTiming.h"

// Rewrites the block's MIDI before the engines play it: the arpeggiator, or else the strum.
class MidiPerformance
{
public:
    void prepare (double sampleRate, int maximumBlockSize);
    void process (juce::MidiBuffer& midi, int numSamples, bool arpeggiatorOn, bool strumOn, const HostTiming& timing);
    void reset();
};
