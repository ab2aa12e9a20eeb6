#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The 169 host-facing parameters in host index order; built once per processor.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// The type of the parameter tree: the root element of every state and preset.
inline constexpr const char* parameterTreeType = "Parameters";

// The genres of the synthesised drum kits, in the order of the DRUMKIT choices after "Off".
const juce::StringArray& drumKitGenreNames();

namespace ParameterLayoutFamilies
{
    static constexpr int numDrawbars = 9;
    static constexpr int numModSlots = 6;
    static constexpr int numGateSteps = 16;

    juce::String drawbarId (int oneBasedIndex);
    juce::String modSourceId (int oneBasedSlot);
    juce::String modDestinationId (int oneBasedSlot);
    juce::String modAmountId (int oneBasedSlot);
    juce::String gateStepId (int oneBasedStep);
    juce::String gateRetrigId (int oneBasedStep);
}
