/*
 * Converts between plain units and the parameter tree: set maps the value through the parameter's
 * own range to 0..1 and notifies the host, get reads the stored value.
 */
#include "engine/common/PlainParameters.h"

#include <cmath>

namespace PlainParameters
{
    void set (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float plainValue)
    {
        auto* parameter = parameters.getParameter (id);
        if (parameter == nullptr || ! std::isfinite (plainValue))
            return;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    float get (const juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
    {
        const auto* raw = parameters.getRawParameterValue (id);
        // A relaxed load, since only this single value is read.
        return raw != nullptr ? raw->load (std::memory_order_relaxed) : 0.0f;
    }
}
