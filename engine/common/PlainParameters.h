#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Plain values are a parameter's own units (a choice by index), as preset files, the generators'
// recipes and the importers speak them.
namespace PlainParameters
{
    // Sets a parameter through its range, which snaps and clamps, with host notification, so the host
    // and the editor see every change. Unknown IDs and non-finite values are skipped.
    void set (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float plainValue);

    // The parameter's current plain value; 0 for an unknown ID.
    float get (const juce::AudioProcessorValueTreeState& parameters, const juce::String& id);
}
