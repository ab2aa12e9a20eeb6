/*
 * Drives the preset generator end to end through PresetManager and checks the names, files and
 * parameter values it leaves. GeneratorRig runs it on a bare InstrumentTree, where gains are
 * estimated. The seed test runs it on an AmbrelProcessor, so gains are measured and the result can
 * be rendered. A run is either one generatePresets call or startGenerating followed by
 * generateNext until that returns false. The tests cover naming, count limits, progress and
 * disk-full messages, how earlier generated presets are replaced, byte-identical repeats from one
 * seed, and how much a time-limited step saves.
 */
#include "engine/processor/AmbrelProcessor.h"
#include "presets/InstrumentTree.h"
#include "presets/PresetGenerator.h"
#include "presets/PresetManager.h"
#include "presets/PresetMetadata.h"
#include "platform/WholeFileWrite.h"

#include "support/OfflineRender.h"
#include "support/PresetFolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <map>
#include <unistd.h>

namespace
{
    using testing_support::FreshDataHome;

    // Only type, count, genre and seed are set; addToExisting, the vibe words and the sliders keep
    // GeneratorOptions' defaults.
    GeneratorOptions optionsFor (const char* type, int count, const char* genre = "Rock", int seed = 1)
    {
        GeneratorOptions options;
        options.type = type;
        options.count = count;
        options.genre = genre;
        options.seed = seed;
        return options;
    }

    // sort (false) sorts case-sensitively, so tests compare sets of names without depending on the
    // order getPresetNames returns.
    juce::StringArray sorted (juce::StringArray names)
    {
        names.sort (false);
        return names;
    }

    // The generator on the instrument's tree without a processor's hooks: gains are estimated.
    struct GeneratorRig
    {
        // Members are built in declaration order (home, tree, then the manager on the tree's
        // parameters) and destroyed in reverse, so the manager never outlives the tree it was
        // given.
        FreshDataHome home;
        InstrumentTree tree;
        PresetManager presets { tree.parameters };
    };

    // Maps the name of each .xml file directly in the folder to its raw bytes, so two runs can be
    // compared exactly; subfolders are not searched.
    std::map<juce::String, juce::MemoryBlock> folderBytes (const juce::File& folder)
    {
        std::map<juce::String, juce::MemoryBlock> bytes;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.xml"))
            file.loadFileAsData (bytes[file.getFileName()]);
        return bytes;
    }
}

TEST (PresetGeneratorTest, NamesFollowTheTypeCycleTheGroupCountersAndTheDrumGenre)
{
    // drumKit is the DRUMKIT value expected afterwards: 1 for Rock, 5 for jazz, and 1 for Polka,
    // which is named like Rock. A Stab request yields Pluck names.
    const struct { GeneratorOptions options; juce::StringArray names; int drumKit; } cases[] {
        { optionsFor ("All", 3), { "Lead - Aurora 01", "Pad - Neon 01", "Bass - Vapor 01", "Drums - Rock Kit" }, 1 },
        { optionsFor ("Stab", 2), { "Pluck - Aurora 01", "Pluck - Neon 02" }, 0 },
        // Only the exact text "All" adds the kit.
        { optionsFor ("", 2), { "Lead - Aurora 01", "Pad - Neon 01" }, 0 },
        { optionsFor ("Choir", 1), { "Choir - Aurora 01" }, 0 },
        { optionsFor ("Drums", 3, "jazz"), { "Drums - Jazz Kit 1", "Drums - Jazz Kit 2", "Drums - Jazz Kit 3" }, 5 },
        { optionsFor ("Drum", 1, "Polka"), { "Drums - Rock Kit 1" }, 1 },
    };
    for (const auto& c : cases)
    {
        GeneratorRig rig;
        rig.presets.generatePresets (c.options);
        EXPECT_EQ (sorted (rig.presets.getPresetNames()), sorted (c.names)) << c.options.type;
        // The last name listed is the preset left current, e.g. "Drums - Rock Kit" after an All
        // run.
        EXPECT_EQ (rig.presets.currentPresetName.get(), c.names[c.names.size() - 1]) << c.options.type;
        EXPECT_EQ (rig.tree.get ("DRUMKIT"), (float) c.drumKit) << c.options.type;
        for (const auto& name : c.names)
        {
            const auto root = juce::parseXML (PresetManager::getPresetsFolder().getChildFile (name + ".xml"));
            ASSERT_NE (root, nullptr) << name;
            // Every file made, kits included, must carry the generated flag.
            EXPECT_EQ (root->getIntAttribute (PresetMetadata::generated), 1) << name;
        }
    }
}

TEST (PresetGeneratorTest, CountsAreClampedAndSeveralKitsVaryWhileOneDoesNot)
{
    // Counts of 0 or below become 1; synth runs stop at 1000 and kit runs at 99, so 150 drums
    // gives 99 kits.
    const struct { GeneratorOptions options; int synthPresets, drumKits; } limits[] {
        { optionsFor ("Lead", 0), 1, 1 }, { optionsFor ("Lead", 5000), 1000, 99 }, { optionsFor ("Drums", 150), 150, 99 },
        { optionsFor ("Lead", -7), 1, 1 },
    };
    for (const auto& c : limits)
    {
        EXPECT_EQ (PresetGenerator::synthPresetCount (c.options), c.synthPresets) << c.options.count;
        EXPECT_EQ (PresetGenerator::drumKitCount (c.options), c.drumKits) << c.options.count;
    }

    // Runs with the smallest and the largest drum count, by the files they leave.
    const struct { GeneratorOptions options; int presets; } runs[] { { optionsFor ("Lead", 0), 1 }, { optionsFor ("Drums", 150, "Metal"), 99 } };
    for (const auto& c : runs)
    {
        GeneratorRig rig;
        rig.presets.generatePresets (c.options);
        EXPECT_EQ (rig.presets.getPresetNames().size(), c.presets) << c.options.count;
    }

    GeneratorRig kits;
    // The same rig serves both runs. With Funk, DRUMKIT is 7 either way; one kit leaves
    // DRUMKIT_VAR at 0, while two kits leave it between 0.05 and 1.
    for (const auto& [count, minimum, maximum] : { std::tuple { 1, 0.0f, 0.0f }, std::tuple { 2, 0.05f, 1.0f } })
    {
        kits.presets.generatePresets (optionsFor ("Drums", count, "Funk"));
        EXPECT_EQ (kits.tree.get ("DRUMKIT"), 7.0f);
        EXPECT_GE (kits.tree.get ("DRUMKIT_VAR"), minimum) << count;
        EXPECT_LE (kits.tree.get ("DRUMKIT_VAR"), maximum) << count;
    }
}

// What a run says counts the presets asked for, and names the kit a run of all types adds apart: a request
// of 5 is neither "6 presets" nor "6 of 6".
TEST (PresetGeneratorTest, TheRunSaysThePresetsAskedAndTheKitApart)
{
    const struct
    {
        GeneratorOptions options;
        const char* total;
        std::vector<const char*> progress; // before the first step, then after each step, as far as given
    } cases[] {
        { optionsFor ("All", 1000), "1,000 presets and a kit", { "0 of 1,000 presets, then the kit", "1 of 1,000 presets, then the kit" } },
        { optionsFor ("All", 2), "2 presets and a kit",
          { "0 of 2 presets, then the kit", "1 of 2 presets, then the kit", "2 of 2 presets, then the kit", "2 of 2 presets and the kit" } },
        { optionsFor ("Lead", 1), "1 preset", { "0 of 1 preset", "1 of 1 preset" } },
        { optionsFor ("Lead", 5000), "1,000 presets (the most one run makes)", { "0 of 1,000 presets" } },
        { optionsFor ("Drums", 150), "99 kits (the most one run makes)", { "0 of 99 kits" } },
        { optionsFor ("Drums", 2), "2 kits", { "0 of 2 kits", "1 of 2 kits", "2 of 2 kits" } },
        { optionsFor ("Drums", 1), "1 kit", { "0 of 1 kit" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.total);
        GeneratorRig rig;
        const auto run = rig.presets.startGenerating (c.options);
        EXPECT_EQ (run->describeTotal(), c.total);
        // Progress is read before each step and no step follows the last string, so the
        // 1,000-preset case only runs a single step.
        for (size_t step = 0; step < c.progress.size(); ++step)
        {
            EXPECT_EQ (run->describeProgress(), c.progress[step]);
            if (step + 1 < c.progress.size())
                rig.presets.generateNext (*run);
        }
    }

    // A full disk: how many of the presets asked were not written, and the kit apart from them.
    const struct
    {
        GeneratorOptions options;
        int writesWithRoom;
        const char* problem;
    } full[] {
        { optionsFor ("All", 2), 0, "2 of 2 presets and the kit could not be written: the disk is full" },
        { optionsFor ("All", 2), 2, "The kit could not be written: the disk is full" },
        { optionsFor ("Drums", 2), 1, "1 of 2 kits could not be written: the disk is full" },
    };
    for (const auto& c : full)
    {
        SCOPED_TRACE (c.problem);
        GeneratorRig rig;
        int writes = 0;
        // The hook lets the first writesWithRoom writes through and fails every later one with
        // ENOSPC, as a full disk would.
        Platform::setWriteCallForTests ([&writes, &c] (int descriptor, const void* data, size_t size) -> ssize_t {
            if (writes++ < c.writesWithRoom)
                return ::write (descriptor, data, size);
            errno = ENOSPC;
            return -1;
        });
        const auto run = rig.presets.startGenerating (c.options);
        while (rig.presets.generateNext (*run))
            ;
        // The hook is cleared as soon as the run ends, so later writes in the process go to the
        // disk again.
        Platform::setWriteCallForTests ({});
        EXPECT_EQ (run->describeProblems(), c.problem);
    }
}

TEST (PresetGeneratorTest, AddingCountsNamesOnWhileReplacingRemovesEarlierGeneratedPresetsButFavourites)
{
    GeneratorRig rig;
    auto adding = optionsFor ("All", 2);
    adding.addToExisting = true;
    rig.presets.generatePresets (adding);
    // A second adding run keeps the first run's files and gives each repeated name a " (2)"
    // suffix.
    rig.presets.generatePresets (adding);
    EXPECT_EQ (sorted (rig.presets.getPresetNames()),
               sorted ({ "Lead - Aurora 01", "Pad - Neon 01", "Drums - Rock Kit", "Lead - Aurora 01 (2)", "Pad - Neon 01 (2)",
                         "Drums - Rock Kit (2)" }));

    // Replacing synth presets removes the generated ones that are not favourites; a run of all types
    // replaces the kits it made before as well, so one stays.
    ASSERT_TRUE (rig.presets.setPresetFavourite ("Lead - Aurora 01", true));
    // Without addToExisting the run replaces. The favourite "Lead - Aurora 01" stays, so the new
    // Lead becomes "(2)", while the other generated Lead, Pad and kits are removed before the new
    // ones take the plain names.
    rig.presets.generatePresets (optionsFor ("All", 2));
    EXPECT_EQ (sorted (rig.presets.getPresetNames()),
               sorted ({ "Lead - Aurora 01", "Lead - Aurora 01 (2)", "Pad - Neon 01", "Drums - Rock Kit" }));
    EXPECT_TRUE (rig.presets.isPresetFavourite ("Lead - Aurora 01"));
}

TEST (PresetGeneratorTest, OneSeedGivesTheSameFilesWithMeasuredGainsAndTheyPlay)
{
    // A fixed seed and vibe words; two runs in separate fresh homes must give identical bytes.
    auto options = optionsFor ("All", 20, "Rock", 96471831);
    options.vibeWords = "warm lush metallic";

    std::map<juce::String, juce::MemoryBlock> first;
    {
        FreshDataHome home;
        AmbrelProcessor processor;
        processor.presetManager.generatePresets (options);
        first = folderBytes (home.presetsFolder());
    }

    FreshDataHome home;
    AmbrelProcessor processor;
    processor.presetManager.generatePresets (options);
    const auto second = folderBytes (home.presetsFolder());
    // 20 synth presets plus the kit that an All run adds make 21 files.
    ASSERT_EQ (first.size(), 21u);
    EXPECT_TRUE (first == second);

    processor.presetManager.loadPreset ("Lead - Aurora 01");
    // The gain stored for this preset must lie between 0.05 and 0.62.
    const auto gain = processor.parameters.getRawParameterValue ("GAIN")->load();
    EXPECT_GE (gain, 0.05f);
    EXPECT_LE (gain, 0.62f);

    processor.prepareToPlay (44100.0, 512);
    // A note-on at the start of the first block must give finite output with a clearly non-zero
    // level.
    const auto render = testing_support::renderOffline (processor, 2, 44100, 512, [] (juce::MidiBuffer& midi, int start, int)
    {
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    });
    EXPECT_TRUE (render.allFinite);
    EXPECT_GT (testing_support::rmsOf (render.audio, 0, 4410, 22050), 0.005f);
}

// Measurements that finish together leave many presets to save at once: a step given a time saves at
// least one of them and stops once the time has passed, so a caller's slice stays a slice; a step given
// none saves them all. The run goes on to its end either way.
TEST (PresetGeneratorTest, AStepSavesNoLongerThanItsTimeOnceItHasSavedOne)
{
    const struct
    {
        const char* name;
        PresetGenerator::Deadline endBy;
        int savedByTheStep;
    } cases[] {
        { "a time already passed", std::chrono::steady_clock::now(), 1 },
        { "no time", std::nullopt, PresetGenerator::maxWaitingPresets },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        GeneratorRig rig;
        std::vector<std::promise<float>> measurements;
        measurements.reserve (PresetGenerator::maxWaitingPresets);
        // Each measurement returns a future that stays pending until its promise is set, so the
        // first maxWaitingPresets steps can only queue presets and save none.
        rig.presets.onStartMeasuringGain = [&measurements] { return measurements.emplace_back().get_future().share(); };
        // One more than the waiting list holds, so a preset is still left to make once the list is
        // full.
        const auto total = PresetGenerator::maxWaitingPresets + 1;
        const auto run = rig.presets.startGenerating (optionsFor ("Lead", total));
        for (int step = 0; step < PresetGenerator::maxWaitingPresets; ++step)
            ASSERT_TRUE (rig.presets.generateNext (*run, std::chrono::steady_clock::now()));
        ASSERT_EQ (run->getPresetsMade(), 0);

        // Setting every promise finishes all measurements at once, so the next step has the whole
        // list ready to save.
        for (auto& measurement : measurements)
            measurement.set_value (-18.0f);
        // The waiting list is full: the step makes nothing and only saves.
        ASSERT_TRUE (rig.presets.generateNext (*run, c.endBy));
        // A deadline that has already passed still saves one preset; no deadline saves the whole
        // list.
        EXPECT_EQ (run->getPresetsMade(), c.savedByTheStep);

        // With the hook cleared, the remaining preset is made without a pending measurement, as in
        // a plain rig.
        rig.presets.onStartMeasuringGain = nullptr;
        while (rig.presets.generateNext (*run, std::chrono::steady_clock::now()))
            ;
        EXPECT_EQ (run->getPresetsMade(), total);
        EXPECT_EQ (rig.presets.getPresetNames().size(), total);
    }
}
