#pragma once

#include "engine/common/ParameterLayout.h"
#include "engine/common/PlainParameters.h"
#include "support/Parameters.h"

// The instrument's whole parameter tree on a processor without engines or start-up file work: what the
// generator's recipes and rules write into.
class InstrumentTree : public testing_support::BareProcessor
{
public:
    InstrumentTree() : parameters (*this, nullptr, "Parameters", createParameterLayout()) {}

    float get (const juce::String& id) const { return PlainParameters::get (parameters, id); }
    void set (const juce::String& id, float plainValue) { PlainParameters::set (parameters, id, plainValue); }

    // Half a step of the parameter's grid: how far a snapped value may lie from what was asked.
    float snapTolerance (const juce::String& id) const
    {
        const auto* parameter = parameters.getParameter (id);
        return parameter->getNormalisableRange().interval * 0.5f + 1.0e-5f;
    }

    juce::AudioProcessorValueTreeState parameters;
};
