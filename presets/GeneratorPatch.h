#pragma once

#include "presets/GeneratorRandom.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The live parameter tree as the generator's recipes and rules see it during a run: plain values
// written through each parameter's range with host notification, read back as they stand, and the
// run's random draws.
class GeneratorPatch
{
public:
    GeneratorPatch (juce::AudioProcessorValueTreeState& tree, GeneratorRandom& randomToUse)
        : parameters (tree), random (randomToUse) {}

    void set (const juce::String& id, float plainValue);
    float get (const juce::String& id) const;
    int getInt (const juce::String& id) const { return (int) get (id); }

    GeneratorRandom& draw() noexcept { return random; }

private:
    juce::AudioProcessorValueTreeState& parameters;
    GeneratorRandom& random;
};
