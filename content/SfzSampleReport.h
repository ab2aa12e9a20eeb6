#pragma once

#include <juce_core/juce_core.h>

#include <set>

// What an SFZ import dropped for its samples, and where the files it wanted would appear or change.
struct SfzSampleReport
{
    int missingFiles = 0;    // regions dropped because their sample was not found (or may not be read)
    int unreadableFiles = 0; // regions dropped because their sample does not open as audio

    // Full paths: each sample file that did not open, and for each missing one the deepest folder of
    // its path that exists. A change of any of them may bring dropped regions back.
    std::set<juce::String> placesToWatch;
};
