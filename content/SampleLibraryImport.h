#pragma once

#include "content/ContentImport.h"
#include "content/PresetsWrittenApart.h"
#include "engine/sampler/SampleZone.h"

#include <juce_core/juce_core.h>

#include <vector>

class AmbrelProcessor;

// The sampler's Import Library: every folder of the tree that holds audio becomes a Sampler preset of
// its files auto-mapped by root note, written on the reading side apart from the live sound; at the end
// the last instrument becomes the sound, under its preset's name, or marked unsaved when no preset holds
// it. A library that gives no instrument, or an import cut short, leaves the sound as it was; the
// presets written stay.
class SampleLibraryImport : public ContentImport
{
public:
    // Takes what the presets are made of from the live sound: on the message thread.
    SampleLibraryImport (AmbrelProcessor& processor, const juce::File& folder);

    void read (const std::atomic<bool>& stopRequested) override;
    void finish (bool whole) override;

    int getPresetsSaved() const noexcept { return (int) presets.getWritten().size(); }
    int getSamplesMapped() const noexcept { return samplesMapped; }

private:
    void readInstrument (const juce::File& instrumentFolder, juce::StringArray& usedNames, const PresetFolder& presetFolder,
                         const std::atomic<bool>& stopRequested);

    AmbrelProcessor& processor;
    const juce::File folder;
    PresetsWrittenApart presets;
    int samplesMapped = 0;
    // The instrument left playing, and the preset that holds it (empty when none does).
    std::vector<SampleZone> playing;
    juce::String playingPreset;
};
