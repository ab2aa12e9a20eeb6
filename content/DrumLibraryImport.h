#pragma once

#include "engine/sampler/SampleZone.h"
#include "presets/PresetFolder.h"

#include <atomic>
#include <map>
#include <vector>

// Plans the kits of a drum library: a folder tree of loose one-shots, grouped into kits by folder
// names. Every kick of a group starts a kit of up to ten pads; each other pad takes the sample of its
// family whose name shares most words with what the kit holds already (Kick_Rock_02 tends to get
// Snare_Rock_02), preferring samples that no earlier kit of the group used.
class DrumLibraryImport
{
public:
    struct Kit
    {
        juce::String presetName;
        std::vector<SampleZone> zones;
        // An earlier import saved this kit under presetName: nothing to write.
        bool alreadySaved = false;
    };

    // Kit names are checked against the preset files of the folder, so no import writes over another's.
    DrumLibraryImport (const juce::File& libraryFolder, PresetFolder presets);

    // Samples come in library order with their drum note; unknown ones (-1) are ignored.
    void addSample (const juce::File& sample, int note);

    // Every group's kits in order, named "Group - Kit 01" and on; a name already given in this run or
    // held by a preset file gets " (2)", " (3)", ... A kit that a preset of its name or one of those
    // counter forms holds already (the same samples on the same pads: the library imported before) keeps
    // that name and is marked saved. Groups without a kick give none; a kit whose name the preset folder
    // refuses has an empty name. Once stopRequested, when given, is set, it ends with no kit.
    std::vector<Kit> buildKits (const std::atomic<bool>* stopRequested = nullptr);

    // The kit a sample belongs to: its folder's name, or the one above when the folder is named after a
    // drum ("Kick", "Snares"); the text before the last "-" ("Vintage-Set" is Vintage); the library's
    // name when that leaves nothing.
    juce::String drumKitNameFor (const juce::File& sample) const;

    // The words of a sample's file name that are not drum words: Kick_Rock_01 gives rock and 01.
    static juce::StringArray drumNameTokens (const juce::File& sample);

    const juce::String& getLibraryName() const noexcept { return libraryName; }

private:
    struct Family
    {
        juce::Array<juce::File> samples;
        std::vector<bool> used;
    };

    struct Group
    {
        juce::String name;
        juce::Array<juce::File> kicks;
        std::map<int, Family> families;
    };

    Kit buildKit (Group& group, const juce::File& kick, int number);
    void addKitPiece (Group& group, int note, int fallbackFamily, bool reuse, juce::StringArray& tokens,
                      std::vector<SampleZone>& zones);
    static int pickUnusedSample (Family& family, const juce::StringArray& tokens);
    static int pickBestSample (const Family& family, const juce::StringArray& tokens);
    static int score (const juce::File& candidate, const juce::StringArray& tokens);
    Kit namedKit (const juce::String& base, std::vector<SampleZone> zones);
    juce::String earlierSaveOf (const juce::String& base, const std::vector<SampleZone>& zones) const;

    juce::String libraryName;
    PresetFolder presets;
    std::vector<Group> groups;
    juce::StringArray usedNames;
};
