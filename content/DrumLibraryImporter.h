#pragma once

#include "content/ContentImport.h"
#include "content/DrumLibraryImport.h"
#include "content/PresetsWrittenApart.h"

#include <vector>

class AmbrelProcessor;

// The drum library import: the reading side walks the library, classifies its samples, plans the kits
// and writes each kit's preset, made apart from the live sound (the live parameters as they were at the
// start, with the sample defaults and Drum mode, and each kit's zones); at the end the last kit becomes
// the sound, under its preset's name, or marked unsaved when no preset holds it. An import cut short
// keeps the presets it wrote and leaves the sound as it was.
class DrumLibraryImporter : public ContentImport
{
public:
    // Takes what the presets are made of from the live sound: on the message thread.
    DrumLibraryImporter (AmbrelProcessor& processor, const juce::String& folderPath);

    void read (const std::atomic<bool>& stopRequested) override;
    void finish (bool whole) override;

    int getPresetsSaved() const noexcept { return (int) presets.getWritten().size(); }
    int getZonesSaved() const noexcept { return zonesSaved; }
    // Files the sample reader cannot open, which take no part.
    int getNotAudio() const noexcept { return notAudio; }
    // Kits an earlier import of the library saved already, which were not saved again.
    int getAlreadyThere() const noexcept { return alreadyThere; }
    // "3 kits could not be written: the disk is full", or empty.
    juce::String describeNotWritten() const;

private:
    void readKits (const std::atomic<bool>& stopRequested);
    void play (const DrumLibraryImport::Kit& kit);

    AmbrelProcessor& processor;
    const juce::String folderPath;
    PresetsWrittenApart presets;

    std::vector<DrumLibraryImport::Kit> kits;
    int zonesSaved = 0, notAudio = 0, alreadyThere = 0, failed = 0;
    juce::String failure;
    // The kit left playing, and whether a preset holds it.
    const DrumLibraryImport::Kit* playing = nullptr;
    bool playingSaved = false;
};
