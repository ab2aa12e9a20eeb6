#pragma once

#include "presets/PresetFolder.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

// Which SFZ instrument a library preset plays, so that a pack never takes a preset of another pack (or
// the user's) for its own. What earlier runs recorded answers first; a preset without a record is read
// once, and belongs to the pack its first zone's sample lies in.
class LibraryPresetOwners
{
public:
    // The place an instrument's samples lie in: its pack folder, or the root for an SFZ lying loose in
    // it (whose samples lie anywhere in the root outside the folder packs).
    struct Instrument
    {
        juce::File sfz, packArea;
        bool loose = false;
    };

    // madeBy: preset name to the full path of the SFZ file that made it, as earlier runs recorded (kept by
    // the caller for as long as these owners are asked); folderPacks: the folder packs of the run, which a loose SFZ's samples never lie in.
    LibraryPresetOwners (const PresetFolder& presets, const std::unordered_map<juce::String, juce::String>& madeBy,
                         std::set<juce::String> folderPacks);

    // Whether a preset of the name was there when the run began.
    bool exists (const juce::String& name) const { return existing.count (name) > 0; }

    // Whether the existing preset of the name plays the instrument.
    bool plays (const juce::String& name, const Instrument& instrument);

private:
    std::optional<juce::File> firstSampleOf (const juce::String& name);

    PresetFolder presets;
    std::unordered_set<juce::String> existing;
    const std::unordered_map<juce::String, juce::String>& madeBy;
    std::set<juce::String> folderPacks;
    std::unordered_map<juce::String, std::optional<juce::File>> sampleOf;
};
