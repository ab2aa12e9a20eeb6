#pragma once

#include "support/Parameters.h"

namespace testing_support
{
    // A processor that holds nothing but the instrument's parameter tree, so that components which
    // read parameters can be tested without building the whole instrument.
    class ParameterHost : public BareProcessor
    {
    public:
        ParameterHost();

        void set (const juce::String& id, float rawValue) { setRawParameter (parameters, id, rawValue); }

        juce::AudioProcessorValueTreeState parameters;
    };
}
