// Preset operations made of several steps (save over another preset, rename onto a name, a run that
// replaces a set, delete) end whole: whatever step is cut short, the disk fills or another writer acts
// between, no preset leaves the list before what replaces it is on disk, nothing is lost, and the
// failure says why. A write that can be held or failed (the write hook) stands in for a kill mid-step.
#include "engine/processor/AmbrelProcessor.h"
#include "platform/AppDataFolder.h"
#include "platform/ExclusiveRename.h"
#include "platform/FileKind.h"
#include "platform/WholeFileWrite.h"
#include "presets/InstrumentTree.h"
#include "presets/PresetFolder.h"
#include "presets/PresetManager.h"
#include "presets/PresetMigrations.h"
#include "presets/PresetTestProcessor.h"
#include "presets/ReplacedPresets.h"

#include "support/PresetFolders.h"
#include "support/SmallVolume.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    using testing_support::FreshDataHome;

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    // Every preset file in the folder and in its Replaced folder.
    juce::Array<juce::File> everyPresetFile (PresetManager& presets)
    {
        auto files = PresetFolder (PresetManager::getPresetsFolder()).files();
        files.addArray (PresetFolder (presets.getReplacedFolder()).files());
        return files;
    }

    ssize_t diskFull (int, const void*, size_t)
    {
        errno = ENOSPC;
        return -1;
    }

    // Stands in for a file system with neither no-replace renames nor hard links (FUSE exFAT, FAT) for as
    // long as it lives.
    struct WithoutExclusiveSteps
    {
        WithoutExclusiveSteps() { Platform::setExclusiveStepsUnsupportedForTests (true); }
        ~WithoutExclusiveSteps() { Platform::setExclusiveStepsUnsupportedForTests (false); }
    };

    // Sets the system's write(2) for as long as it lives.
    struct ScopedWriteCall
    {
        explicit ScopedWriteCall (Platform::WriteCall call) { Platform::setWriteCallForTests (std::move (call)); }
        ~ScopedWriteCall() { Platform::setWriteCallForTests ({}); }
    };

    class PresetOperationSteps : public ::testing::Test
    {
    protected:
        juce::File fileOf (const juce::String& name) const { return home.presetsFolder().getChildFile (name + ".xml"); }

        // Four writers on one folder, each saving presets and renaming them onto five shared names, as
        // four processes on one data folder do: every preset is in the list or in the Replaced folder, whole.
        void renameOntoSharedNames()
        {
            constexpr int writers = 4, presetsEach = 40, sharedNames = 5;
            std::vector<std::unique_ptr<PresetTestProcessor>> processors;
            std::vector<std::unique_ptr<PresetManager>> managers;
            for (int w = 0; w < writers; ++w)
            {
                processors.push_back (std::make_unique<PresetTestProcessor>());
                managers.push_back (std::make_unique<PresetManager> (processors.back()->parameters));
            }

            std::vector<std::thread> threads;
            std::atomic<int> failures { 0 };
            for (int w = 0; w < writers; ++w)
                threads.emplace_back ([&, w] {
                    for (int i = 0; i < presetsEach; ++i)
                    {
                        const auto own = "Writer " + juce::String (w) + " " + juce::String (i);
                        if (managers[(size_t) w]->savePreset (own).failed()
                            || managers[(size_t) w]->renamePreset (own, "Shared " + juce::String (i % sharedNames)).failed())
                            ++failures;
                    }
                });
            for (auto& thread : threads)
                thread.join();

            EXPECT_EQ (failures.load(), 0);
            const auto files = everyPresetFile (presets);
            EXPECT_EQ (files.size(), writers * presetsEach);
            for (const auto& file : files)
                EXPECT_NE (juce::parseXML (file), nullptr) << file.getFullPathName();
            EXPECT_EQ (presets.getPresetNames().size(), sharedNames);
        }

        FreshDataHome home;
        PresetTestProcessor processor;
        PresetManager presets { processor.parameters };
    };

    // The generator writes into the instrument's whole tree; nothing measures, so a run is quick.
    class ReplacingRuns : public ::testing::Test
    {
    protected:
        static GeneratorOptions run (const juce::String& type, int count)
        {
            GeneratorOptions options;
            options.type = type;
            options.count = count;
            options.seed = ++seed;
            return options;
        }

        FreshDataHome home;
        InstrumentTree tree;
        PresetManager presets { tree.parameters };
        static inline int seed = 0;
    };
}

TEST_F (PresetOperationSteps, SavingOverAnotherPresetNeverLeavesItsNameEmpty)
{
    processor.set ("GAIN", 0.3f);
    ASSERT_TRUE (presets.savePreset ("Mine"));
    presets.currentPresetName = "Other";
    const auto old = bytesOf (fileOf ("Mine"));
    processor.set ("GAIN", 0.7f);

    // Held mid-write, as a kill would find it, and failed there, as a full disk does: the name holds the
    // old preset, and a failed save keeps no copy of it anywhere.
    for (const auto fails : { true, false })
    {
        juce::Array<juce::MemoryBlock> seenUnderTheName;
        {
            const ScopedWriteCall hold ([&] (int descriptor, const void* data, size_t size) -> ssize_t {
                seenUnderTheName.add (bytesOf (fileOf ("Mine")));
                return fails ? diskFull (descriptor, data, size) : ::write (descriptor, data, size);
            });
            EXPECT_EQ (presets.savePresetReplacing ("Mine").wasOk(), ! fails);
        }
        ASSERT_FALSE (seenUnderTheName.isEmpty());
        for (const auto& seen : seenUnderTheName)
            EXPECT_EQ (seen, old);
        EXPECT_EQ (PresetFolder (presets.getReplacedFolder()).names().size(), fails ? 0 : 1);
    }

    presets.loadPreset ("Mine");
    EXPECT_FLOAT_EQ (processor.get ("GAIN"), 0.7f);
    EXPECT_EQ (bytesOf (presets.getReplacedFolder().getChildFile ("Mine.xml")), old);
}

TEST_F (PresetOperationSteps, RenamesOntoSharedNamesLoseNothing)
{
    renameOntoSharedNames();
}

// Where the file system has neither no-replace renames nor links, the renames are plain ones under the
// presets folder's lock: writers racing for shared names still lose nothing.
TEST_F (PresetOperationSteps, RenamesOntoSharedNamesLoseNothingWithoutExclusiveSteps)
{
    const WithoutExclusiveSteps fileSystem;
    renameOntoSharedNames();
}

TEST_F (PresetOperationSteps, AFailedDeleteOrMoveSaysWhyAndKeepsTheCurrentPreset)
{
    testing_support::SmallVolume volume (home.presetsFolder(), "1m");
    if (! volume.isMounted())
        GTEST_SKIP() << volume.skipReason();
    ASSERT_TRUE (presets.savePreset ("Mine"));
    volume.makeReadOnly();

    const auto deleted = presets.deletePreset ("Mine");
    EXPECT_EQ (deleted.getErrorMessage(), "the disk is read-only");
    const auto moved = presets.movePresetAside ("Mine");
    EXPECT_TRUE (moved.failed());
    EXPECT_TRUE (moved.getErrorMessage().endsWith ("the disk is read-only")) << moved.getErrorMessage();
    EXPECT_EQ (presets.currentPresetName.get(), "Mine");
    EXPECT_EQ (presets.getPresetNames(), juce::StringArray ("Mine"));
}

// A preset the user keeps elsewhere and links into the folder: marking it and saving over it write the
// file behind the link, and the link stays.
TEST_F (PresetOperationSteps, APresetThatIsALinkStaysALink)
{
    TempFolder elsewhere ("ambrel-linked-preset");
    const auto original = elsewhere.child ("Kept.xml");
    ASSERT_TRUE (presets.savePreset ("Kept"));
    ASSERT_TRUE (fileOf ("Kept").moveFileTo (original));
    ASSERT_TRUE (original.createSymbolicLink (fileOf ("Linked"), false));

    ASSERT_TRUE (presets.setPresetFavourite ("Linked", true));
    EXPECT_TRUE (Platform::isSymbolicLink (fileOf ("Linked")));
    EXPECT_TRUE (presets.isPresetFavourite ("Linked"));
    EXPECT_EQ (juce::parseXML (original)->getIntAttribute ("veskFavorite"), 1);

    const auto marked = bytesOf (original);
    processor.set ("GAIN", 0.9f);
    presets.currentPresetName = "Other";
    ASSERT_TRUE (presets.savePresetReplacing ("Linked"));
    EXPECT_TRUE (Platform::isSymbolicLink (fileOf ("Linked")));
    EXPECT_EQ (bytesOf (presets.getReplacedFolder().getChildFile ("Linked.xml")), marked);
    presets.loadPreset ("Linked");
    EXPECT_FLOAT_EQ (processor.get ("GAIN"), 0.9f);
    EXPECT_EQ (elsewhere.get().findChildFiles (juce::File::findFiles, false, "*").size(), 1);
}

TEST_F (ReplacingRuns, ARunThatCannotWriteLeavesTheListAsItWasAndSaysHowMany)
{
    presets.generatePresets (run ("Lead", 5));
    const auto before = presets.getPresetNames();
    ASSERT_EQ (before.size(), 5);

    {
        const ScopedWriteCall full (diskFull);
        const auto generator = presets.startGenerating (run ("Lead", 5));
        while (presets.generateNext (*generator))
            ;
        EXPECT_EQ (generator->describeProblems(), "5 of 5 presets could not be written: the disk is full");
    }
    EXPECT_EQ (presets.getPresetNames(), before);
    EXPECT_TRUE (PresetFolder (presets.getReplacedFolder()).names().isEmpty());

    // Room for one preset: it replaces the one whose name it takes, and the others stay listed.
    int writes = 0;
    {
        const ScopedWriteCall one ([&writes] (int descriptor, const void* data, size_t size) {
            return writes++ == 0 ? ::write (descriptor, data, size) : diskFull (descriptor, data, size);
        });
        EXPECT_FALSE (presets.generatePresets (run ("Lead", 5)));
    }
    EXPECT_EQ (presets.getPresetNames(), before);
    EXPECT_EQ (PresetFolder (presets.getReplacedFolder()).names(), juce::StringArray (before[0]));
}

// Renames, saves over another preset and a replacing run on a file system with neither no-replace renames
// nor links: each works, says nothing false, and keeps what it replaced in the Replaced folder.
TEST_F (ReplacingRuns, WithoutExclusiveStepsRenamesSavesOverAndRunsWork)
{
    const WithoutExclusiveSteps fileSystem;
    ASSERT_TRUE (presets.generatePresets (run ("Lead", 3)));
    const auto generated = presets.getPresetNames();
    ASSERT_EQ (generated.size(), 3);
    for (const auto* name : { "Mine", "Other" })
        ASSERT_TRUE (presets.savePreset (name));

    const juce::String noFailure;
    EXPECT_EQ (presets.renamePreset ("Mine", "Mine 2").getErrorMessage(), noFailure);
    EXPECT_EQ (presets.renamePreset ("Mine 2", "Other").getErrorMessage(), noFailure);
    EXPECT_EQ (presets.savePresetReplacing (generated[0]).getErrorMessage(), noFailure);
    // A run of other names: the two generated presets left move aside once it is written.
    const auto replacing = presets.startGenerating (run ("Lead", 2));
    while (presets.generateNext (*replacing))
        ;
    EXPECT_EQ (replacing->describeProblems(), noFailure);

    auto replaced = PresetFolder (presets.getReplacedFolder()).names();
    replaced.sort (false);
    auto expected = juce::StringArray { "Other", generated[0], generated[1], generated[2] };
    expected.sort (false);
    EXPECT_EQ (replaced, expected);
    const auto names = presets.getPresetNames();
    EXPECT_EQ (names.size(), 4);
    EXPECT_TRUE (names.contains ("Other") && names.contains (generated[0]) && ! names.contains ("Mine")) << names.joinIntoString (", ");
}

// The end of a replacing run moves what it replaced aside within its caller's time too: one preset per
// step given a time already passed, the run going on until the last has moved.
TEST_F (ReplacingRuns, TheEndMovesWhatWasReplacedAsideAPieceAtATime)
{
    ASSERT_TRUE (presets.generatePresets (run ("Lead", 5)));
    const auto earlier = presets.getPresetNames();
    const auto countLeft = [&] {
        int left = 0;
        for (const auto& name : presets.getPresetNames())
            left += earlier.contains (name) ? 1 : 0;
        return left;
    };

    const auto replacing = presets.startGenerating (run ("Pad", 1));
    std::vector<int> leftAfterEachStepOfTheEnd;
    while (presets.generateNext (*replacing, std::chrono::steady_clock::now()))
        if (replacing->getPresetsMade() == 1)
            leftAfterEachStepOfTheEnd.push_back (countLeft());
    EXPECT_EQ (leftAfterEachStepOfTheEnd, (std::vector<int> { 4, 3, 2, 1, 0 }));
    EXPECT_EQ (countLeft(), 0);
    EXPECT_EQ (PresetFolder (presets.getReplacedFolder()).names().size(), 5);
    EXPECT_TRUE (replacing->hasWrittenAll());
}

TEST_F (ReplacingRuns, RepeatedRunsOfAllTypesKeepOneKit)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (presets.generatePresets (run ("All", 3)));

    juce::StringArray kits;
    for (const auto& name : presets.getPresetNames())
        if (name.startsWith ("Drums - "))
            kits.add (name);
    EXPECT_EQ (kits, juce::StringArray ("Drums - Rock Kit"));
    EXPECT_EQ (presets.getPresetNames().size(), 4);
}

// The factory install on a volume too small for the set: a second start that finds the volume still full
// lists at least what the first did, and a start with room completes the set without a second copy of
// what was installed before.
TEST (FactoryInstallOnAFullVolume, AStartThatCannotWriteLosesNothingAndARetryKeepsNoCopies)
{
    FreshDataHome home (FreshDataHome::FactorySet::missing);
    testing_support::SmallVolume volume (Platform::productDataFolder(), "1m");
    if (! volume.isMounted())
        GTEST_SKIP() << volume.skipReason();

    const auto startAndList = [] {
        AmbrelProcessor processor;
        return processor.presetManager.getPresetNames();
    };
    const auto first = startAndList();
    ASSERT_GT (first.size(), 0);
    ASSERT_LT (first.size(), 201);
    const auto second = startAndList();
    for (const auto& name : first)
        EXPECT_TRUE (second.contains (name)) << name;

    volume.makeRoom ("16m");
    EXPECT_EQ (startAndList().size(), 201);
    EXPECT_TRUE (PresetFolder (ReplacedPresets::folderIn (home.presetsFolder())).names().isEmpty());
}

TEST (StartUpSweep, ClearsTheTemporaryFilesOfKilledWritesInPackFolders)
{
    FreshDataHome home;
    const auto pack = Platform::productDataFolder().getChildFile ("Instruments").getChildFile ("GizKit");
    ASSERT_TRUE (pack.createDirectory());
    const auto abandoned = pack.getChildFile (".373b3ba5.tmp");
    ASSERT_TRUE (abandoned.replaceWithText ("cut sh"));

    AmbrelProcessor processor;
    EXPECT_FALSE (abandoned.exists());
}

// On a file system with neither no-replace renames nor links the factory set installs whole: what it
// replaces moves aside, and a retry keeps no second copy, only the preset it wrote over.
TEST (FactoryInstallWithoutExclusiveSteps, InstallsTheWholeSetAndMovesAsideWhatItReplaces)
{
    FreshDataHome home (FreshDataHome::FactorySet::missing);
    const WithoutExclusiveSteps fileSystem;
    {
        PresetTestProcessor earlier;
        ASSERT_TRUE (PresetManager (earlier.parameters).savePreset ("Old Pad"));
    }
    juce::StringArray installed;
    {
        AmbrelProcessor processor;
        installed = processor.presetManager.getPresetNames();
        EXPECT_EQ (processor.presetManager.takeFactoryInstallProblem(), juce::String());
    }
    EXPECT_EQ (installed.size(), 201);
    EXPECT_EQ (PresetFolder (ReplacedPresets::folderIn (home.presetsFolder())).names(), juce::StringArray ("Old Pad"));

    // The set again, over one synth preset of it that changed since.
    ASSERT_TRUE (home.presetsFolder().getChildFile (PresetMigrations::factoryMarker).deleteFile());
    const auto synthName = installed[installed[0].startsWith ("Drums - ") ? 1 : 0];
    const auto changed = home.presetsFolder().getChildFile (synthName + ".xml");
    ASSERT_TRUE (changed.replaceWithText (changed.loadFileAsString().replace ("<PARAM", "<PARAM ")));
    {
        AmbrelProcessor processor;
        EXPECT_EQ (processor.presetManager.getPresetNames().size(), 201);
        EXPECT_EQ (processor.presetManager.takeFactoryInstallProblem(), juce::String());
    }
    auto replaced = PresetFolder (ReplacedPresets::folderIn (home.presetsFolder())).names();
    replaced.sort (false);
    auto expected = juce::StringArray { "Old Pad", synthName };
    expected.sort (false);
    EXPECT_EQ (replaced, expected);
    EXPECT_TRUE (home.presetsFolder().getChildFile (PresetMigrations::factoryMarker).existsAsFile());
}

// A host opening a project of several instances while the user saves: each start sweeps the folders the
// saver writes into, with the moment between a temporary file's creation and its lock widened as a
// loaded machine widens it. No save fails.
TEST (StartUpSweep, StartsWhileASaverWritesNeverFailItsSaves)
{
    FreshDataHome home;
    PresetTestProcessor processor;
    PresetManager presets { processor.parameters };
    Platform::setCreatedCallForTests ([] { juce::Thread::sleep (2); });

    std::atomic<bool> starting { true };
    int saves = 0;
    juce::StringArray failures;
    std::thread saver ([&] {
        while (starting)
            if (const auto saved = presets.savePreset ("Saved " + juce::String (saves++ % 8)); saved.failed())
                failures.add (saved.getErrorMessage());
    });
    constexpr int rounds = 4, startsAtOnce = 3;
    for (int round = 0; round < rounds; ++round)
    {
        std::vector<std::unique_ptr<juce::ChildProcess>> starts;
        for (int s = 0; s < startsAtOnce; ++s)
        {
            starts.push_back (std::make_unique<juce::ChildProcess>());
            ASSERT_TRUE (starts.back()->start (juce::StringArray { AMBREL_CONSTRUCT_PROCESSOR, home.get().getFullPathName() }, 0));
        }
        for (auto& start : starts)
        {
            EXPECT_TRUE (start->waitForProcessToFinish (120000));
            EXPECT_EQ (start->getExitCode(), 0u);
        }
    }
    starting = false;
    saver.join();
    Platform::setCreatedCallForTests ({});

    EXPECT_GT (saves, rounds);
    EXPECT_EQ (failures, juce::StringArray());
}
