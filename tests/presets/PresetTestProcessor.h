#pragma once

#include "support/Parameters.h"

// A processor whose tree holds three parameters (a choice, a float and a switch): small enough
// that a test can spell out the bytes of its preset files, and free of the start-up file work of
// the instrument's own processor.
class PresetTestProcessor : public testing_support::BareProcessor
{
public:
    PresetTestProcessor() : parameters (*this, nullptr, "Parameters", layout()) {}

    void set (const juce::String& id, float plainValue) { testing_support::setRawParameter (parameters, id, plainValue); }

    float get (const juce::String& id) const { return parameters.getRawParameterValue (id)->load(); }

    juce::AudioProcessorValueTreeState parameters;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        return { std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "MODE", 1 }, "Mode",
                                                               juce::StringArray { "Synth", "Sampler", "Drum" }, 0),
                 std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "GAIN", 1 }, "Gain",
                                                              juce::NormalisableRange<float> (0.0f, 1.0f, 0.01f), 0.5f),
                 std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "GATE_ON", 1 }, "Gate", false) };
    }
};
