/*
 * Builds a processor that holds only the instrument's parameter tree, and sets parameters by plain
 * value through the path that notifies the host.
 */
#include "support/ParameterHost.h"

#include "engine/common/ParameterLayout.h"

#include <gtest/gtest.h>

namespace testing_support
{
    ParameterHost::ParameterHost() : parameters (*this, nullptr, "Parameters", createParameterLayout()) {}

    void setRawParameter (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float rawValue)
    {
        auto* parameter = parameters.getParameter (id);
        // A missing id fails the test, names the id, and returns from this function without
        // setting anything.
        ASSERT_NE (parameter, nullptr) << id;
        // convertTo0to1 maps the plain value into the parameter's own range before it is set.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
    }
}
