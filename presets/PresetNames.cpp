#include "presets/PresetNames.h"

namespace PresetNames
{
    juce::String renamed (const juce::String& newName)
    {
        return juce::File::createLegalFileName (newName).trim();
    }

    juce::String neighbour (const juce::StringArray& list, const juce::String& current, int direction)
    {
        if (list.isEmpty())
            return {};
        const auto count = list.size();
        const auto index = list.indexOf (current);
        return list[((count + index + direction) % count + count) % count];
    }
}
