#pragma once

#include "content/ContentImport.h"
#include "engine/sampler/SampleZone.h"

#include <juce_core/juce_core.h>

#include <vector>

class AmbrelProcessor;

// Import Folder: every audio file directly in the folder becomes a one-key zone on its root note,
// from its name or else from its pitch, added to the zones at the end. A folder that gives nothing,
// or an import cut short, leaves the sound as it was.
class SampleFolderImport : public ContentImport
{
public:
    SampleFolderImport (AmbrelProcessor& processor, const juce::File& folder);

    void read (const std::atomic<bool>& stopRequested) override;
    void finish (bool whole) override;

    const juce::File& getFolder() const noexcept { return folder; }
    int getAdded() const noexcept { return (int) newZones.size(); }
    int getSkipped() const noexcept { return skipped; }

private:
    AmbrelProcessor& processor;
    const juce::File folder;
    std::vector<SampleZone> newZones;
    int skipped = 0;
};
