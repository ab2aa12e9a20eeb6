#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The 16-step gate editor; it writes the gate step parameters itself.
class GateStepGrid : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit GateStepGrid (juce::AudioProcessorValueTreeState& parameters);

private:
    juce::AudioProcessorValueTreeState& parameters;
};
