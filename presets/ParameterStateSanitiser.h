#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Parameter values read from a file are untrusted. Before such a state becomes the parameter
// tree's state, a value that is not a finite number is ignored (its parameter keeps its current
// value) and every other value is clamped into its parameter's range. Children other than the first
// PARAM of each parameter are dropped: the tree would look a parameter up among all of them, so
// repeats could stand in for it and thousands of strays would make every lookup crawl.
class ParameterStateSanitiser
{
public:
    static void sanitise (juce::XmlElement& state, const juce::AudioProcessorValueTreeState& tree);

private:
    static void dropStrayChildren (juce::XmlElement& state, const juce::AudioProcessorValueTreeState& tree);
};
