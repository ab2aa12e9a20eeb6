// The name on the preset bar belongs to the sound: it changes when the sound became that preset (a load,
// a save that succeeded); a sound that replaced the whole instrument without a preset written keeps the
// name with the unsaved mark, which the Save dialog reads to ask before it puts the sound over that
// preset, keeping the old file in the Replaced folder.
#include "engine/processor/AmbrelProcessor.h"
#include "platform/WholeFileWrite.h"
#include "presets/PresetFolder.h"

#include "support/PresetFolders.h"
#include "support/SampleFixtures.h"
#include "support/Signals.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace
{
    using testing_support::FreshDataHome;

    ssize_t diskFull (int, const void*, size_t)
    {
        errno = ENOSPC;
        return -1;
    }

    // Sets the system's write(2) for as long as it lives.
    struct ScopedWriteCall
    {
        explicit ScopedWriteCall (Platform::WriteCall call) { Platform::setWriteCallForTests (std::move (call)); }
        ~ScopedWriteCall() { Platform::setWriteCallForTests ({}); }
    };

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    juce::File writeTone (const juce::File& file, double hz = 440.0)
    {
        file.getParentDirectory().createDirectory();
        testing_support::writeWav (file, testing_support::makeSine (hz, 44100.0, 8820, 0.5f), 44100.0, 16);
        return file;
    }

    class CurrentPresetNameTest : public ::testing::Test
    {
    protected:
        PresetManager& presets() { return processor.presetManager; }
        juce::File fileOf (const juce::String& name) const { return home.presetsFolder().getChildFile (name + ".xml"); }
        CurrentPresetName::Whole current() { return presets().currentPresetName.getWhole(); }

        // The user's own synth preset, empty of zones, is the sound and the name on the bar.
        void playMine()
        {
            processor.clearZones();
            processor.parameters.getParameter ("MODE")->setValueNotifyingHost (0.0f);
            presets().currentPresetName = "Mine";
            ASSERT_TRUE (presets().savePreset ("Mine"));
            ASSERT_FALSE (presets().currentPresetName.isUnsaved());
        }

        // Whether the Replaced folder holds a preset of exactly these bytes.
        bool replacedHolds (const juce::MemoryBlock& bytes)
        {
            for (const auto& file : PresetFolder (presets().getReplacedFolder()).files())
                if (bytesOf (file) == bytes)
                    return true;
            return false;
        }

        FreshDataHome home;
        TempFolder content { "ambrel-content" };
        AmbrelProcessor processor;
    };
}

// A save that failed made no preset of the sound: the name and its mark stay, so the next save under the
// name it tried is again a save over another preset, asked and kept, never the ordinary one.
TEST_F (CurrentPresetNameTest, AFailedSaveOrRenameLeavesTheNameAndItsMark)
{
    playMine();
    ASSERT_TRUE (presets().savePreset ("Other"));
    const auto otherBytes = bytesOf (fileOf ("Other"));
    // A sound that no preset holds yet: a save of the same bytes has nothing to write.
    processor.parameters.getParameter ("GAIN")->setValueNotifyingHost (0.9f);

    // A file where the Replaced folder would go: no old preset can be kept, so nothing may replace one.
    const auto blockReplaced = [this] { return presets().getReplacedFolder().replaceWithText ("in the way"); };
    const auto fullDisk = [] { return std::make_unique<ScopedWriteCall> (diskFull); };
    const struct
    {
        const char* operation;
        std::function<juce::Result()> run;
    } cases[] = {
        { "save under a new name, disk full", [&] { const auto full = fullDisk(); return presets().savePreset ("New"); } },
        { "save over another preset, disk full",
          [&] { const auto full = fullDisk(); return presets().savePresetReplacing ("Other"); } },
        { "save over another preset, no Replaced folder",
          [&] { blockReplaced(); return presets().savePresetReplacing ("Other"); } },
        { "save over the shown preset, no Replaced folder",
          [&] { blockReplaced(); return presets().savePresetReplacing ("Mine"); } },
        { "rename onto another preset, no Replaced folder",
          [&] { blockReplaced(); return presets().renamePreset ("Mine", "Other"); } },
    };
    for (const auto& c : cases)
        for (const auto marked : { false, true })
        {
            SCOPED_TRACE (juce::String (c.operation) + (marked ? ", sound unsaved" : ", sound saved"));
            presets().currentPresetName = "Mine";
            if (marked)
                presets().currentPresetName.markUnsaved();
            EXPECT_TRUE (c.run().failed());
            presets().getReplacedFolder().deleteFile();

            EXPECT_EQ (current().name, "Mine");
            EXPECT_EQ (current().unsaved, marked);
            EXPECT_EQ (bytesOf (fileOf ("Other")), otherBytes);
            EXPECT_FALSE (fileOf ("New").exists());
        }
}

// Every door by which a new instrument replaces the sound without a preset written marks it; imports
// that found nothing, and edits of the instrument playing, leave the preset's sound as it was. Saving the
// marked sound under the shown name, once confirmed, keeps the old preset and names the sound again.
TEST_F (CurrentPresetNameTest, AnInstrumentThatReplacedTheSoundIsMarkedUntilSaved)
{
    const auto sfz = content.child ("Bass/bass.sfz");
    writeTone (content.child ("Bass/c3.wav"), 130.8);
    sfz.replaceWithText ("<region> sample=c3.wav pitch_keycenter=48\n");
    const auto notAudioSfz = content.child ("Noise/noise.sfz");
    content.child ("Noise/noise.wav").replaceWithText ("words, not audio");
    notAudioSfz.replaceWithText ("<region> sample=noise.wav\n");
    const auto tones = content.child ("Tones");
    writeTone (tones.getChildFile ("Piano C4.wav"), 261.6);
    writeTone (tones.getChildFile ("Piano A4.wav"), 440.0);
    const auto kit = content.child ("Kits/Studio");
    writeTone (kit.getChildFile ("kick.wav"), 60.0);
    writeTone (kit.getChildFile ("snare.wav"), 200.0);
    const auto library = content.child ("Library");
    writeTone (library.getChildFile ("Rock/Kick/kick 1.wav"), 60.0);
    writeTone (library.getChildFile ("Rock/Snare/snare 1.wav"), 200.0);
    const auto sampleLibrary = content.child ("Banks");
    writeTone (sampleLibrary.getChildFile ("Harp/Harp C4.wav"), 261.6);
    const auto nothing = content.child ("Nothing");
    nothing.getChildFile ("readme.txt").create();
    const auto sample = writeTone (content.child ("one shot.wav"));

    const struct
    {
        const char* operation;
        std::function<void()> run;
        bool replaced;
    } cases[] = {
        { "Load SFZ", [&] { EXPECT_GT (processor.loadSfzIntoSampler (sfz), 0); }, true },
        { "Import Folder", [&] { int added = 0, skipped = 0; processor.importSampleFolder (tones, added, skipped); }, true },
        { "Import Kit", [&] { int mapped = 0, skipped = 0; processor.loadDrumKit (kit.getFullPathName(), mapped, skipped); }, true },
        { "a first sample", [&] { EXPECT_EQ (processor.addZoneFromFile (sample.getFullPathName(), 60, 60, 60), 0); }, true },
        { "a drum library whose kits cannot be written",
          [&] {
              const ScopedWriteCall full (diskFull);
              int saved = 0, zones = 0;
              processor.importDrumLibrary (library.getFullPathName(), saved, zones);
              EXPECT_EQ (saved, 0);
          },
          true },
        { "a sample library whose presets cannot be written",
          [&] {
              const ScopedWriteCall full (diskFull);
              int saved = 0, mapped = 0;
              processor.importSampleLibrary (sampleLibrary, saved, mapped);
              EXPECT_EQ (saved, 0);
          },
          true },
        { "a second sample",
          [&] {
              processor.addZoneFromFile (sample.getFullPathName(), 60, 60, 60);
              presets().currentPresetName = "Mine";
              processor.addZoneFromFile (sample.getFullPathName(), 61, 61, 61);
          },
          false },
        { "an SFZ whose samples are not audio", [&] { EXPECT_EQ (processor.loadSfzIntoSampler (notAudioSfz), -1); }, false },
        { "a folder without samples", [&] { int added = 0, skipped = 0; processor.importSampleFolder (nothing, added, skipped); }, false },
        { "a kit folder without samples",
          [&] { int mapped = 0, skipped = 0; processor.loadDrumKit (nothing.getFullPathName(), mapped, skipped); }, false },
        { "a drum library without samples",
          [&] { int saved = 0, zones = 0; processor.importDrumLibrary (nothing.getFullPathName(), saved, zones); }, false },
        { "a sample that is not audio",
          [&] { EXPECT_EQ (processor.addZoneFromFile (content.child ("Noise/noise.wav").getFullPathName(), 60, 60, 60), -1); },
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.operation);
        playMine();
        const auto mine = bytesOf (fileOf ("Mine"));
        c.run();
        EXPECT_EQ (current().name, "Mine");
        EXPECT_EQ (current().unsaved, c.replaced);
        EXPECT_EQ (bytesOf (fileOf ("Mine")), mine);
        if (! c.replaced)
            continue;

        const auto zones = processor.zones.size();
        ASSERT_TRUE (presets().savePresetReplacing ("Mine"));
        EXPECT_TRUE (replacedHolds (mine));
        EXPECT_EQ (current().name, "Mine");
        EXPECT_FALSE (current().unsaved);
        processor.clearZones();
        ASSERT_TRUE (presets().loadPreset ("Mine"));
        EXPECT_EQ (processor.zones.size(), zones);
    }
}

// A session a host saved after an import opens as that unsaved sound, whatever the name says.
TEST_F (CurrentPresetNameTest, TheMarkOfAnImportTravelsWithThePluginState)
{
    playMine();
    const auto sfz = content.child ("Bass/bass.sfz");
    writeTone (content.child ("Bass/c3.wav"), 130.8);
    sfz.replaceWithText ("<region> sample=c3.wav\n");
    ASSERT_GT (processor.loadSfzIntoSampler (sfz), 0);
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    AmbrelProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.presetManager.currentPresetName.get(), "Mine");
    EXPECT_TRUE (restored.presetManager.currentPresetName.isUnsaved());
}

// The generator builds each preset on the live tree: a patch it made and did not write, because the disk
// was full or the run was dropped before its turn came, is no preset's sound.
TEST_F (CurrentPresetNameTest, AGeneratorPatchNeverWrittenIsMarked)
{
    GeneratorOptions options;
    options.type = "Lead";
    options.count = 3;

    playMine();
    {
        const ScopedWriteCall full (diskFull);
        EXPECT_FALSE (presets().generatePresets (options));
    }
    EXPECT_EQ (current().name, "Mine");
    EXPECT_TRUE (current().unsaved);

    playMine();
    ASSERT_TRUE (presets().generatePresets (options));
    EXPECT_FALSE (current().unsaved);
    const auto lastWritten = current().name;
    EXPECT_TRUE (lastWritten.startsWith ("Lead - ")) << lastWritten;

    // One step makes a preset; its loudness may still be measured on a worker, so it may not be written.
    auto run = presets().startGenerating (options);
    ASSERT_TRUE (presets().generateNext (*run));
    const auto written = run->getPresetsMade() == 1;
    run.reset();
    EXPECT_EQ (current().unsaved, ! written);
}
