#pragma once

#include "content/ContentImport.h"
#include "engine/sampler/SampleZone.h"

#include <juce_core/juce_core.h>

#include <vector>

class AmbrelProcessor;

// Import Kit: a folder becomes the current kit in Drum mode, from its DrumGizmo kit or else (also when
// that kit maps nothing) from its loose samples, classified on the reading side. A folder that gives
// no kit, or an import cut short, leaves the user's kit and sound as they are; a cut one counts nothing.
class DrumKitImport : public ContentImport
{
public:
    DrumKitImport (AmbrelProcessor& processor, const juce::String& folderPath);

    void read (const std::atomic<bool>& stopRequested) override;
    void finish (bool whole) override;

    int getMapped() const noexcept { return mapped; }
    int getSkipped() const noexcept { return skipped; }
    // The loose files that were not audio.
    int getNotAudio() const noexcept { return notAudio; }

private:
    AmbrelProcessor& processor;
    const juce::String folderPath;
    std::vector<SampleZone> kit;
    int mapped = 0, skipped = 0, notAudio = 0;
};
