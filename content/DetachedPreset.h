#pragma once

#include "engine/processor/DetachedParameterTree.h"
#include "engine/sampler/SampleZone.h"
#include "presets/PresetManager.h"

#include <vector>

class AmbrelProcessor;

// A protected preset made apart from the live sound. Its parameters start as a copy of the live ones
// (a library or kit preset keeps what it does not set of the user's sound) on a tree of their own, its
// zones are its own, and it is written without becoming the current preset: the processor's
// parameters, mode, zones and preset name never change, so held notes sound on and a host saves and
// restores the user's state throughout.
class DetachedPreset
{
public:
    explicit DetachedPreset (AmbrelProcessor& processor);

    // Starts the next preset from the live parameters; the caller sets the preset's own values on it.
    juce::AudioProcessorValueTreeState& startFromLiveParameters();

    // Writes the preset as it stands with the zones given and the live harmonics.
    juce::Result writeProtected (const juce::String& name, const std::vector<SampleZone>& zones, bool distributable,
                                 const juce::String& source, PresetManager::OldFile oldFile = PresetManager::OldFile::replaced);

private:
    AmbrelProcessor& processor;
    DetachedParameterTree tree;
};
