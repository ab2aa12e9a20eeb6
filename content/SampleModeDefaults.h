#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace SampleModeDefaults
{
    // Puts envelope, filter, modulation and effect parameters of the tree to neutral values, as a
    // sample-based preset or kit starts; MODE is left to the caller.
    void apply (juce::AudioProcessorValueTreeState& parameters);
}
