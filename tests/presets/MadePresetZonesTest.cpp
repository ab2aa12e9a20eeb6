#include "engine/processor/AmbrelProcessor.h"
#include "presets/PresetFile.h"
#include "engine/processor/ZoneXml.h"

#include "support/PresetFolders.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
    // The number of ZONE elements in a preset file, -1 when it has no zone list at all.
    int zonesInPreset (const juce::File& presetsFolder, const juce::String& name)
    {
        const auto root = PresetFile::read (presetsFolder.getChildFile (name + ".xml"));
        if (root == nullptr)
            return -1;
        const auto* list = root->getChildByName (ZoneXml::tagName);
        return list == nullptr ? -1 : list->getNumChildElements();
    }

    size_t zoneCount (AmbrelProcessor& processor)
    {
        const juce::ScopedLock lock (processor.zoneListLock);
        return processor.zones.size();
    }
}

// With a sample loaded, the Synth presets the instrument makes itself hold an empty zone list, so that
// browsing them later leaves the user's zones alone, while a preset the user saves keeps everything.
TEST (MadePresetZonesTest, MadeSynthPresetsHoldNoZonesAndUserSavesKeepThem)
{
    testing_support::FreshDataHome home;
    TempFolder samples { "ambrel-made-zones" };
    const auto tone = samples.child ("tone.wav");
    testing_support::writeWav (tone, testing_support::makeSine (220.0, 44100.0, 44100, 0.5f), 44100.0);

    AmbrelProcessor processor;
    ASSERT_EQ (processor.addZoneFromFile (tone.getFullPathName(), 0, 127, 57), 0);

    GeneratorOptions options;
    options.count = 2;
    options.seed = 7;
    options.addToExisting = true;
    processor.presetManager.generatePresets (options);
    const auto matched = processor.matchSoundToFile (tone.getFullPathName());
    ASSERT_EQ (matched, "Match - tone");
    ASSERT_EQ (zoneCount (processor), 1u);
    ASSERT_TRUE (processor.presetManager.savePreset ("Mine - Synth With Zones"));

    const auto folder = home.presetsFolder();
    for (const auto* made : { "Lead - Aurora 01", "Pad - Neon 01", "Drums - Rock Kit", "Match - tone" })
        EXPECT_EQ (zonesInPreset (folder, made), 0) << made;
    EXPECT_EQ (zonesInPreset (folder, "Mine - Synth With Zones"), 1);

    // Loading a made preset empties the zone list as any Synth preset without zones does.
    processor.presetManager.loadPreset ("Lead - Aurora 01");
    EXPECT_EQ (zoneCount (processor), 0u);
    processor.presetManager.loadPreset ("Mine - Synth With Zones");
    EXPECT_EQ (zoneCount (processor), 1u);
}
