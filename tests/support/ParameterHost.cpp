#include "support/ParameterHost.h"

#include "engine/ParameterLayout.h"

namespace testing_support
{
    ParameterHost::ParameterHost() : parameters (*this, nullptr, "Parameters", createParameterLayout()) {}

    void ParameterHost::set (const juce::String& id, float rawValue)
    {
        auto* parameter = parameters.getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
    }
}
