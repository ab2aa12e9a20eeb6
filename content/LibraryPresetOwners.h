#pragma once

#include "platform/AppDataFolder.h"
#include "presets/PresetFolder.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Which SFZ instrument a library preset plays, so that a file never takes a preset of another file (or
// the user's) for its own. What earlier runs recorded answers first, by the file's place in the data
// folder, which a copied or moved folder keeps. A preset without a record is read once, and belongs to
// the file whose first sample its first zone plays, as does one whose recorded maker is gone: an SFZ file
// renamed beside its samples, also in letter case only, keeps its presets.
class LibraryPresetOwners
{
public:
    struct Instrument
    {
        juce::File sfz;
        // The file's pack changed since the last scan: only then may it be a file renamed, and only then
        // is a preset it made read to see whether its samples are gone.
        bool packChanged = false;
    };

    // madeBy: preset name to the SFZ file that made it, as earlier runs recorded (see
    // PackScanMemory::presetMakers; kept by the caller for as long as these owners are asked).
    LibraryPresetOwners (const PresetFolder& presets, const std::unordered_map<juce::String, juce::String>& madeBy);

    // Whether a preset of the name was there when the run began.
    bool exists (const juce::String& name) const { return existing.count (name) > 0; }

    // The name the instrument's existing preset has when it differs from the planned one in letter case
    // only (its file renamed so); the planned name otherwise.
    juce::String heldName (const juce::String& planned, const Instrument& instrument);

    // Whether the existing preset of the name plays the instrument.
    bool plays (const juce::String& name, const Instrument& instrument);

    // Whether, its pack changed since the last scan, the instrument made the existing preset of the name
    // (by the record), none of the preset's
    // samples is there any more, and the instrument names a sample that is: its files were replaced, and
    // the preset is its to write anew.
    bool madeAndSilent (const juce::String& name, const Instrument& instrument);

private:
    struct Preset
    {
        std::vector<juce::String> samples;
    };

    bool recordedMakerIs (const juce::String& name, const juce::String& recorded, const Instrument& instrument);
    bool playsFirstSample (const juce::String& name, const Instrument& instrument);
    const Preset& presetNamed (const juce::String& name);
    std::optional<juce::File> firstSampleOf (const Instrument& instrument);

    PresetFolder presets;
    std::unordered_set<juce::String> existing;
    std::unordered_map<juce::String, juce::String> existingOfLowerCase;
    const std::unordered_map<juce::String, juce::String>& madeBy;
    Platform::DataFolderPlaces places;
    std::unordered_map<juce::String, Preset> presetOf;
    std::unordered_map<juce::String, std::optional<juce::File>> firstSampleOfSfz;
};
