/*
 * Cleans a parameter-state XML before it is loaded into the tree. dropStrayChildren first keeps
 * only the first PARAM child for each known parameter id; sanitise then repairs each remaining
 * value. A value that is not a finite number takes the parameter's current value, and one outside
 * the range is clamped to its nearest end.
 */
#include "presets/ParameterStateSanitiser.h"

#include <cmath>
#include <optional>
#include <set>

namespace
{
    // Only digits, signs, points and exponent letters pass, so text such as "nan" or "inf" is
    // refused; isfinite catches an overflow such as "1e999".
    std::optional<double> finiteNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
            return {};
        const auto value = trimmed.getDoubleValue();
        return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
    }
}

void ParameterStateSanitiser::dropStrayChildren (juce::XmlElement& state, const juce::AudioProcessorValueTreeState& tree)
{
    std::set<const juce::XmlElement*> strays;
    std::set<juce::String> seen;
    for (const auto* child : state.getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        // insert returns false for a repeated id. The first PARAM of each id is kept, while later
        // repeats, unknown ids and other tags count as strays.
        if (! child->hasTagName ("PARAM") || tree.getParameter (id) == nullptr || ! seen.insert (id).second)
            strays.insert (child);
    }
    if (strays.empty())
        return;

    // Removing a child searches the list from its start; with the strays sorted to the front (the
    // rest keeping its order) each removal finds its child at once.
    struct StraysFirst
    {
        const std::set<const juce::XmlElement*>& strays;
        int compareElements (const juce::XmlElement* a, const juce::XmlElement* b) const
        {
            // Strays sort with key 0 and the rest with key 1; with order retained the sort is
            // stable, so kept children stay in their order.
            return (strays.count (a) > 0 ? 0 : 1) - (strays.count (b) > 0 ? 0 : 1);
        }
    } order { strays };
    state.sortChildElements (order, true);
    // After the sort, the strays are exactly the first strays.size() children.
    for (size_t i = 0; i < strays.size(); ++i)
        state.removeChildElement (state.getFirstChildElement(), true);
}

void ParameterStateSanitiser::sanitise (juce::XmlElement& state, const juce::AudioProcessorValueTreeState& tree)
{
    dropStrayChildren (state, tree);
    for (auto* param : state.getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        const auto* parameter = tree.getParameter (id);
        if (parameter == nullptr || ! param->hasAttribute ("value"))
            continue;

        // Dropping the element would not do: the tree gives a parameter without one its default.
        const auto value = finiteNumber (param->getStringAttribute ("value"));
        const auto& range = parameter->getNormalisableRange();
        // A range of 0 to 1 with a value of 3 is written back as 1.
        if (! value)
            param->setAttribute ("value", tree.getRawParameterValue (id)->load());
        else if (*value < range.start || *value > range.end)
            param->setAttribute ("value", juce::jlimit ((double) range.start, (double) range.end, *value));
    }
}
