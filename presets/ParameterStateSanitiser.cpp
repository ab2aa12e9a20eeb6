#include "presets/ParameterStateSanitiser.h"

#include <cmath>
#include <optional>

namespace
{
    std::optional<double> finiteNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
            return {};
        const auto value = trimmed.getDoubleValue();
        return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
    }
}

void ParameterStateSanitiser::sanitise (juce::XmlElement& state, const juce::AudioProcessorValueTreeState& tree)
{
    for (auto* param : state.getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        const auto* parameter = tree.getParameter (id);
        if (parameter == nullptr || ! param->hasAttribute ("value"))
            continue;

        // Dropping the element would not do: the tree gives a parameter without one its default.
        const auto value = finiteNumber (param->getStringAttribute ("value"));
        const auto& range = parameter->getNormalisableRange();
        if (! value)
            param->setAttribute ("value", tree.getRawParameterValue (id)->load());
        else if (*value < range.start || *value > range.end)
            param->setAttribute ("value", juce::jlimit ((double) range.start, (double) range.end, *value));
    }
}
