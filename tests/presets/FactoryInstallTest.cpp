#include "engine/processor/AmbrelProcessor.h"
#include "presets/InstrumentTree.h"
#include "presets/PresetManager.h"
#include "presets/PresetMetadata.h"
#include "presets/PresetMigrations.h"

#include "support/PresetFolders.h"

#include <gtest/gtest.h>

namespace
{
    using testing_support::FreshDataHome;

    // A preset file as another version or the user's file manager may have left it: LF line ends and
    // no wrapping, so a rewrite in the library's own format would show.
    juce::String presetText (int mode, int gateOn, const juce::String& rootAttributes = {})
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Parameters" + rootAttributes + "><PARAM id=\"MODE\" value=\""
               + juce::String (mode) + "\"/><PARAM id=\"GATE_ON\" value=\"" + juce::String (gateOn) + "\"/></Parameters>\n";
    }

    constexpr const char* favourite = " veskFavorite=\"1\"";
    constexpr const char* generated = " veskGenerated=\"1\"";

    void write (const juce::File& folder, const juce::String& fileName, const juce::String& text)
    {
        ASSERT_TRUE (folder.getChildFile (fileName).replaceWithText (text, false, false, nullptr)) << fileName;
    }

    juce::String read (const juce::File& folder, const juce::String& fileName)
    {
        return folder.getChildFile (fileName).loadFileAsString();
    }

    int countGenerated (const juce::File& folder)
    {
        auto count = 0;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.xml"))
            if (const auto root = juce::parseXML (file))
                count += root->getIntAttribute (PresetMetadata::generated) == 1 ? 1 : 0;
        return count;
    }
}

TEST (FactoryInstallTest, GateMigrationSwitchesTheGateOffInSamplerAndDrumPresetsOnce)
{
    FreshDataHome home;
    const auto folder = home.presetsFolder();
    write (folder, "Kit - Old.xml", presetText (2, 1));
    write (folder, "Lead - Gated.xml", presetText (0, 1));
    write (folder, "Keys - Sampled.xml", presetText (1, 0));
    write (folder, "Broken.xml", "<Parameters");

    {
        InstrumentTree tree;
        PresetManager presets (tree.parameters);
        EXPECT_EQ (presets.getPresetMode ("Kit - Old"), 2);
    }

    const auto drum = juce::parseXML (folder.getChildFile ("Kit - Old.xml"));
    ASSERT_NE (drum, nullptr);
    EXPECT_EQ (drum->getChildByAttribute ("id", "GATE_ON")->getDoubleAttribute ("value", -1), 0.0);
    EXPECT_EQ (drum->getChildByAttribute ("id", "MODE")->getIntAttribute ("value"), 2);
    EXPECT_EQ (read (folder, "Lead - Gated.xml"), presetText (0, 1));
    EXPECT_EQ (read (folder, "Keys - Sampled.xml"), presetText (1, 0));
    EXPECT_EQ (read (folder, "Broken.xml"), "<Parameters");
    EXPECT_EQ (read (folder, PresetMigrations::gateFixMarker), "done");

    // Once marked, the folder is left alone.
    write (folder, "Kit - Later.xml", presetText (2, 1));
    InstrumentTree tree;
    PresetManager again (tree.parameters);
    EXPECT_EQ (read (folder, "Kit - Later.xml"), presetText (2, 1));
}

TEST (FactoryInstallTest, AFolderOfAnOlderSetGetsTheFactorySetAndTheUsersPresetsMoveAside)
{
    FreshDataHome home (FreshDataHome::FactorySet::missing);
    const auto folder = home.presetsFolder();
    write (folder, ".factory_v49", "v10");
    write (folder, ".factory_v3", "v1");
    write (folder, "My Lead.xml", presetText (0, 0));
    write (folder, "Broken.xml", "<Parameters");
    write (folder, "Lead - Aurora 01.xml", presetText (0, 0, favourite));
    write (folder, "Keys - Sampled.xml", presetText (1, 0));
    write (folder, "Kit - Gated.xml", presetText (2, 1));
    // A user preset moved aside earlier keeps its place; the new one gets a counter.
    ASSERT_TRUE (folder.getChildFile ("Replaced").createDirectory());
    write (folder.getChildFile ("Replaced"), "My Lead.xml", "earlier");

    AmbrelProcessor processor;

    const auto replaced = folder.getChildFile ("Replaced");
    EXPECT_EQ (read (replaced, "My Lead.xml"), "earlier");
    EXPECT_EQ (read (replaced, "My Lead (2).xml"), presetText (0, 0));
    EXPECT_EQ (read (replaced, "Broken.xml"), "<Parameters");
    EXPECT_FALSE (folder.getChildFile ("My Lead.xml").exists());

    EXPECT_EQ (read (folder, "Lead - Aurora 01.xml"), presetText (0, 0, favourite));
    EXPECT_EQ (read (folder, "Keys - Sampled.xml"), presetText (1, 0));
    EXPECT_TRUE (folder.getChildFile ("Lead - Aurora 01 (2).xml").existsAsFile());
    EXPECT_TRUE (processor.presetManager.getPresetInfo ("Lead - Aurora 01").favourite);

    const auto names = processor.presetManager.getPresetNames();
    EXPECT_EQ (names.size(), 201 + 3);
    EXPECT_EQ (countGenerated (folder), 201);
    EXPECT_TRUE (names.contains ("Drums - Rock Kit"));
    EXPECT_TRUE (names.contains ("Texture - Spectre 10"));
    EXPECT_FALSE (names.contains ("Lead - Aurora 01 (3)"));

    EXPECT_FALSE (folder.getChildFile (".factory_v49").exists());
    EXPECT_FALSE (folder.getChildFile (".factory_v3").exists());
    EXPECT_EQ (read (folder, PresetMigrations::factoryMarker), "v11");
    EXPECT_EQ (read (folder, PresetMigrations::gateFixMarker), "done");
    EXPECT_EQ (juce::parseXML (folder.getChildFile ("Kit - Gated.xml"))->getChildByAttribute ("id", "GATE_ON")->getDoubleAttribute ("value"), 0.0);

    // The instrument ends on the last preset made, the kit.
    EXPECT_EQ (processor.presetManager.currentPresetName.get(), "Drums - Rock Kit");
    EXPECT_EQ (processor.parameters.getRawParameterValue ("DRUMKIT")->load(), 1.0f);
}

TEST (FactoryInstallTest, WithTheCurrentMarkerNothingIsMovedOrGenerated)
{
    FreshDataHome home;
    const auto folder = home.presetsFolder();
    write (folder, "My Lead.xml", presetText (0, 0));
    write (folder, PresetMigrations::gateFixMarker, "done");

    InstrumentTree tree;
    PresetManager presets (tree.parameters);
    auto measurements = 0;
    presets.onMeasureGain = [&measurements] { ++measurements; return 0.5f; };
    presets.installFactoryPresets();

    EXPECT_EQ (presets.getPresetNames(), juce::StringArray ("My Lead"));
    EXPECT_EQ (read (folder, "My Lead.xml"), presetText (0, 0));
    EXPECT_FALSE (folder.getChildFile ("Replaced").exists());
    EXPECT_EQ (measurements, 0);
}

TEST (FactoryInstallTest, MarkersAreWrittenOnlyAfterTheirJob)
{
    FreshDataHome home;
    const auto folder = home.presetsFolder();
    auto ran = 0;
    for (int i = 0; i < 2; ++i)
        PresetMigrations::runOnce (folder, ".job_v1", "ok", [&]
        {
            ++ran;
            EXPECT_FALSE (folder.getChildFile (".job_v1").exists());
        });
    EXPECT_EQ (ran, 1);
    EXPECT_EQ (read (folder, ".job_v1"), "ok");

    // A folder of that name is no marker.
    ASSERT_TRUE (folder.getChildFile (".other_v1").createDirectory());
    PresetMigrations::runOnce (folder, ".other_v1", "ok", [&] { ++ran; });
    EXPECT_EQ (ran, 2);
}

TEST (FactoryInstallTest, RemovingGeneratedPresetsTakesOnlyTheGeneratedNonFavouriteSynthPresetsOfOneKind)
{
    const struct { bool drumKits; juce::StringArray removed; } cases[] {
        { true, { "Drums - Rock Kit" } },
        { false, { "Lead - Made" } },
    };
    for (const auto& c : cases)
    {
        FreshDataHome home;
        const auto folder = home.presetsFolder();
        write (folder, "Drums - Rock Kit.xml", presetText (0, 0, generated));
        write (folder, "Lead - Made.xml", presetText (0, 0, generated));
        write (folder, "Pad - Kept.xml", presetText (0, 0, juce::String (generated) + favourite));
        write (folder, "Keys - Sampled.xml", presetText (1, 0, generated));
        write (folder, "Drums - Mine.xml", presetText (0, 0));
        write (folder, "Lead - Mine.xml", presetText (0, 0));

        InstrumentTree tree;
        PresetManager presets (tree.parameters);
        const auto before = presets.getPresetNames();
        presets.removeGeneratedPresets (c.drumKits);

        auto expected = before;
        for (const auto& name : c.removed)
            expected.removeString (name);
        EXPECT_EQ (presets.getPresetNames(), expected) << c.drumKits;
    }
}

TEST (FactoryInstallTest, TwoProcessesStartingTogetherOnAFreshFolderInstallOneSet)
{
    FreshDataHome home (FreshDataHome::FactorySet::missing);
    juce::ChildProcess first, second;
    const juce::StringArray command { AMBREL_CONSTRUCT_PROCESSOR, home.get().getFullPathName() };
    ASSERT_TRUE (first.start (command, 0));
    ASSERT_TRUE (second.start (command, 0));
    ASSERT_TRUE (first.waitForProcessToFinish (120000));
    ASSERT_TRUE (second.waitForProcessToFinish (120000));
    EXPECT_EQ (first.getExitCode(), 0u);
    EXPECT_EQ (second.getExitCode(), 0u);

    const auto folder = home.presetsFolder();
    InstrumentTree tree;
    PresetManager presets (tree.parameters);
    const auto names = presets.getPresetNames();
    EXPECT_EQ (names.size(), 201);
    for (const auto& name : names)
        EXPECT_FALSE (name.endsWith (")")) << name;
    EXPECT_EQ (read (folder, PresetMigrations::factoryMarker), "v11");
    EXPECT_FALSE (folder.getChildFile ("Replaced").exists());
}
