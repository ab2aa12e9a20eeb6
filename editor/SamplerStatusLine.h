#pragma once

#include "engine/sampler/SampleZone.h"

#include <vector>

// The Sampler page's summary under the AI strip: how many zones are loaded, the keys they span and
// the host's sample rate, e.g. "2 zones loaded  |  Range: C2 - C7  |  Sample rate: 48000 Hz".
struct SamplerStatusLine
{
    // The span runs from the lowest low key to the highest high key over all zones, whatever their order.
    static juce::String describe (const std::vector<SampleZone>& zones, double sampleRate);
};
