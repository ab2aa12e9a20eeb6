#pragma once

#include <juce_core/juce_core.h>

// Rules on preset names that the library and the editor's preset bar share.
namespace PresetNames
{
    // The name a rename gives: the new name without the characters files may not hold, trimmed.
    juce::String renamed (const juce::String& newName);

    // The name one step from the current one in a list, wrapping; a current name outside the list
    // counts as standing before its first entry. Empty for an empty list.
    juce::String neighbour (const juce::StringArray& list, const juce::String& current, int direction);
}
