#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The modulation slots; it writes their parameters itself.
class ModMatrixPanel : public juce::Component
{
public:
    explicit ModMatrixPanel (juce::AudioProcessorValueTreeState& parameters);

private:
    juce::AudioProcessorValueTreeState& parameters;
};
