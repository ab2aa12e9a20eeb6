#include "editor/PresetMenu.h"
#include "engine/processor/AmbrelProcessor.h"
#include "presets/InstrumentTree.h"
#include "presets/PresetManager.h"
#include "presets/PresetMetadata.h"
#include "presets/PresetFolderLock.h"
#include "presets/PresetMigrations.h"
#include "presets/PresetFolder.h"
#include "presets/PresetFile.h"
#include "platform/AppDataFolder.h"

#include "support/PresetFolders.h"
#include "support/PresetSetDigest.h"
#include "support/SmallVolume.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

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

    // One factory set and nothing else: no second copy under counted names, nothing moved aside.
    void expectOneFactorySet (const juce::File& folder)
    {
        InstrumentTree tree;
        PresetManager presets (tree.parameters);
        const auto names = presets.getPresetNames();
        EXPECT_EQ (names.size(), 201);
        for (const auto& name : names)
            EXPECT_FALSE (name.endsWith (")")) << name;
        EXPECT_EQ (read (folder, PresetMigrations::factoryMarker), "v11");
        EXPECT_FALSE (folder.getChildFile ("Replaced").exists());
    }
}

namespace
{
    // The factory set that a first start installs: the count of its files and their digest.
    constexpr const char* recordedFactorySetDigest = "201:a8c7db27c9026581";
}

// Every random draw of the generator, in its order, and every loudness measurement shape the factory
// set; a reordered rule or a changed measurement changes the set every new user gets, and would pass
// every other test.
TEST (FactoryInstallTest, TheFactorySetMatchesItsRecordedDigest)
{
    FreshDataHome home (FreshDataHome::FactorySet::missing);
    AmbrelProcessor processor;
    const auto digest = testing_support::digestOfGeneratedPresets (home.presetsFolder());
    EXPECT_EQ (digest, recordedFactorySetDigest)
        << "The factory set differs from the recorded one. If the change is intended (a recipe, a shaping rule, the "
           "order of draws or the loudness measurement changed on purpose), set recordedFactorySetDigest in "
        << __FILE__ << " to \"" << digest << "\"; otherwise the change altered the presets by accident.";
}

// A first start on a volume too small for the set writes what fits, leaves no broken preset and no
// marker; the next start with room ends with the whole set.
TEST (FactoryInstallTest, AFirstStartOnAFullVolumeIsFinishedByTheNextStartWithRoom)
{
    FreshDataHome home (FreshDataHome::FactorySet::missing);
    testing_support::SmallVolume volume (Platform::productDataFolder(), "400k");
    if (! volume.isMounted())
        GTEST_SKIP() << volume.skipReason();
    const auto folder = home.presetsFolder();
    ASSERT_TRUE (folder.createDirectory());

    std::make_unique<AmbrelProcessor>().reset();
    const auto written = folder.findChildFiles (juce::File::findFiles, false, "*.xml");
    for (const auto& file : written)
        EXPECT_NE (PresetFile::read (file), nullptr) << file.getFileName();
    EXPECT_GT (written.size(), 0);
    EXPECT_LT (written.size(), 201);
    EXPECT_FALSE (folder.getChildFile (PresetMigrations::factoryMarker).exists());

    volume.makeRoom ("16m");
    std::make_unique<AmbrelProcessor>().reset();
    EXPECT_EQ (testing_support::digestOfGeneratedPresets (folder), recordedFactorySetDigest);
    EXPECT_TRUE (folder.getChildFile (PresetMigrations::factoryMarker).existsAsFile());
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

    // The install leaves the sound and the current preset's name as they were, not on the last preset made,
    // so the preset box shows no preset of the set.
    EXPECT_EQ (processor.presetManager.currentPresetName.get(), PresetManager::initPresetName);
    EXPECT_EQ (PresetMenu::build (names, [&processor] (const juce::String& name) { return processor.presetManager.getPresetInfo (name); },
                                  processor.presetManager.currentPresetName.get()).selectedId, 0);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("DRUMKIT")->load(), 0.0f);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("GAIN")->load(),
               processor.parameters.getParameter ("GAIN")->convertFrom0to1 (processor.parameters.getParameter ("GAIN")->getDefaultValue()));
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
    // A job that could not write all it meant to (a full disk) leaves no marker and runs again.
    auto ran = 0;
    for (const auto finished : { false, true, true })
        PresetMigrations::runOnce (folder, ".job_v1", "ok", PresetFolderLock::startupDeadline(), [&]
        {
            ++ran;
            EXPECT_FALSE (folder.getChildFile (".job_v1").exists());
            return finished;
        });
    EXPECT_EQ (ran, 2);
    EXPECT_EQ (read (folder, ".job_v1"), "ok");

    // A folder of that name is no marker.
    ASSERT_TRUE (folder.getChildFile (".other_v1").createDirectory());
    PresetMigrations::runOnce (folder, ".other_v1", "ok", PresetFolderLock::startupDeadline(), [&] { ++ran; return true; });
    EXPECT_EQ (ran, 3);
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
        EXPECT_EQ (PresetFolder (presets.getReplacedFolder()).names(), c.removed) << c.drumKits;
    }
}

// The default "Replace generated" of the generator dialog, run over the factory set: the set leaves the
// list for the Replaced folder untouched, the count the dialog's question names is the number moved, and
// moving the files back brings the presets back.
TEST (FactoryInstallTest, AReplaceRunMovesTheFactorySetAsideAndMovingItBackRestoresIt)
{
    FreshDataHome home (FreshDataHome::FactorySet::missing);
    const auto folder = home.presetsFolder();
    InstrumentTree tree;
    PresetManager presets (tree.parameters);
    presets.installFactoryPresets();
    std::map<juce::String, juce::String> factorySet;
    for (const auto& name : presets.getPresetNames())
        factorySet[name] = read (folder, name + ".xml");
    ASSERT_EQ (factorySet.size(), 201u);

    GeneratorOptions replace;
    replace.count = 3;
    replace.seed = 11;
    // Every preset of the set, the run's kit among them.
    EXPECT_EQ (presets.countPresetsReplacedBy (replace), 201);
    EXPECT_EQ (presets.countOwnKitsReplacedBy (replace), 1);
    presets.generatePresets (replace);

    // Every preset of the set is in the Replaced folder as it was written.
    const auto replaced = presets.getReplacedFolder();
    const auto moved = PresetFolder (replaced).names();
    EXPECT_EQ (moved.size(), 201);
    for (const auto& name : moved)
        EXPECT_EQ (read (replaced, name + ".xml"), factorySet[name]) << name;
    EXPECT_EQ (presets.getPresetNames(), juce::StringArray ("Bass - Vapor 01", "Drums - Rock Kit", "Lead - Aurora 01", "Pad - Neon 01"));

    for (const auto& file : replaced.findChildFiles (juce::File::findFiles, false, "*.xml"))
        ASSERT_TRUE (file.moveFileTo (folder.getChildFile (file.getFileName())));
    for (const auto& [name, content] : factorySet)
        EXPECT_EQ (read (folder, name + ".xml"), content) << name;
}

// The start-up jobs wait for the folder lock only while another process holds it, and at most the
// start-up wait in all; a folder that cannot be locked at all does not hold a start up.
TEST (FactoryInstallTest, AHeldLockMakesStartUpWaitAtMostFiveSecondsAndAnUnlockableFolderNone)
{
    FreshDataHome home (FreshDataHome::FactorySet::missing);
    const auto folder = home.presetsFolder();
    juce::ChildProcess holder;
    ASSERT_TRUE (holder.start (juce::StringArray { AMBREL_HOLD_FOLDER_LOCK, folder.getFullPathName() }));
    {
        // Waits for the holder's word that it has the lock.
        char said[8] {};
        ASSERT_GT (holder.readProcessOutput (said, 4), 0);
        ASSERT_EQ (juce::String (said).substring (0, 4), "held");
    }

    const auto start = juce::Time::getMillisecondCounterHiRes();
    {
        InstrumentTree tree;
        PresetManager presets (tree.parameters);
        presets.installFactoryPresets();
        EXPECT_TRUE (presets.getPresetNames().isEmpty());
    }
    const auto waited = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_GE (waited, PresetFolderLock::startupWaitMilliseconds - 50);
    EXPECT_LT (waited, PresetFolderLock::startupWaitMilliseconds + 2500);
    EXPECT_FALSE (folder.getChildFile (PresetMigrations::gateFixMarker).exists());
    holder.kill();

    // A lock file that cannot be opened as one: the jobs run at once, without the lock.
    ASSERT_TRUE (folder.getChildFile (PresetFolderLock::lockFileName).deleteFile());
    ASSERT_TRUE (folder.getChildFile (PresetFolderLock::lockFileName).createDirectory());
    auto ran = 0;
    const auto unlockedStart = juce::Time::getMillisecondCounterHiRes();
    PresetMigrations::runOnce (folder, ".job_v1", "ok", PresetFolderLock::startupDeadline(), [&] { ++ran; return true; });
    EXPECT_EQ (ran, 1);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - unlockedStart, 1000.0);
    EXPECT_EQ (read (folder, ".job_v1"), "ok");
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

    expectOneFactorySet (home.presetsFolder());
}

TEST (FactoryInstallTest, EightInstancesBuiltOnEightThreadsAtOnceInstallOneSet)
{
    // A host that builds instances in parallel: the record lock is the whole process's, so the threads
    // must keep out of each other's way by other means.
    FreshDataHome home (FreshDataHome::FactorySet::missing);
    constexpr int instances = 8;
    std::atomic<int> started { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < instances; ++i)
        threads.emplace_back ([&started]
        {
            for (++started; started.load() < instances;)
                std::this_thread::yield();
            const AmbrelProcessor processor;
        });
    for (auto& thread : threads)
        thread.join();

    expectOneFactorySet (home.presetsFolder());
}
