#include "content/PackScanMemory.h"
#include "engine/processor/AmbrelProcessor.h"
#include "engine/processor/ZoneXml.h"
#include "platform/ChildProcessRunner.h"
#include "presets/PresetFile.h"
#include "presets/ReplacedPresets.h"

#include "support/FactoryMarker.h"
#include "support/OfflineRender.h"
#include "support/PackFixtures.h"
#include "support/SampleFixtures.h"
#include "support/ScopedEnvironment.h"
#include "support/Signals.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace
{
    constexpr double rate = 44100.0;

    // Starts of the instrument over data folders that change between them as people change theirs:
    // copied, moved, packs replaced, memories lost, files mended in place.
    class LibraryFollowsItsFiles : public ::testing::Test
    {
    protected:
        TempFolder scratch { "ambrel-library-files" };
        std::unique_ptr<testing_support::ScopedEnvironment> dataHome;

        LibraryFollowsItsFiles() { useDataHome ("one"); }

        void useDataHome (const juce::String& name)
        {
            dataHome.reset();
            const auto home = scratch.child (name);
            testing_support::markFactorySetInstalled (home);
            dataHome = std::make_unique<testing_support::ScopedEnvironment> ("XDG_DATA_HOME", home.getFullPathName().toRawUTF8());
        }

        static juce::File instruments() { return AmbrelProcessor::getInstrumentsFolder(); }
        static juce::File presets() { return PresetManager::getPresetsFolder(); }

        // An instrument of one region over a sine of its own pitch.
        static void writeInstrument (const juce::String& sfzPath, const juce::String& sampleName, double hz)
        {
            const auto sfz = instruments().getChildFile (sfzPath);
            sfz.getParentDirectory().createDirectory();
            testing_support::writeWav (sfz.getSiblingFile (sampleName), testing_support::makeSine (hz, rate, 22050, 0.5f), rate, 16);
            sfz.replaceWithText ("<region> sample=" + sampleName + " key=60\n");
        }

        static void start() { AmbrelProcessor processor; }

        // Each preset and the path of its first zone's sample as the preset file keeps it.
        static std::map<juce::String, juce::String> presetSamples()
        {
            std::map<juce::String, juce::String> sampleOf;
            for (const auto& file : presets().findChildFiles (juce::File::findFiles, false, "*.xml"))
            {
                const auto root = PresetFile::read (file);
                const auto* zones = root != nullptr ? ZoneXml::largestZoneList (*root) : nullptr;
                const auto* zone = zones != nullptr ? zones->getFirstChildElement() : nullptr;
                sampleOf[file.getFileNameWithoutExtension()] = zone != nullptr ? zone->getStringAttribute ("filePath") : juce::String();
            }
            return sampleOf;
        }

        static int replacedCount()
        {
            return ReplacedPresets::folderIn (presets()).findChildFiles (juce::File::findFiles, false, "*").size();
        }

        // The pitch the preset plays at its sample's root key.
        static double renderedPitch (AmbrelProcessor& processor, const juce::String& preset)
        {
            if (! processor.presetManager.loadPreset (preset))
                return 0.0;
            const auto loaded = testing_support::waitUntil ([&processor]
            {
                return processor.getSampleLoader().hasFinished (processor.getLoaderGeneration());
            });
            if (! loaded || processor.getSampleLoader().getOutcomes().front() != SampleLoader::Outcome::loaded)
                return 0.0;
            processor.resetRequested = true;
            const auto result = testing_support::renderOffline (processor, 2, 14400, 480, [] (juce::MidiBuffer& midi, int start, int)
            {
                if (start == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
            });
            if (testing_support::peakOf (result.audio, 4800, 9600) < 0.01f)
                return 0.0;
            return testing_support::measureFrequency (result.audio, 0, 4800, 9600, rate);
        }
    };

    // A home restored from a backup, a new user name, cp -a: the presets stay the same ones, each plays
    // its sample where the folder is now, and no numbered twin appears, after a copy and after a move.
    TEST_F (LibraryFollowsItsFiles, ADataFolderCopiedAndThenMovedKeepsItsPresetsPlaying)
    {
        const std::map<juce::String, double> pitchOfSample { { "alpha.wav", 220.0 }, { "beta.wav", 330.0 }, { "violin.wav", 440.0 } };
        writeInstrument ("Alpha/Kit.sfz", "alpha.wav", 220.0);
        writeInstrument ("Beta/Kit.sfz", "beta.wav", 330.0);
        writeInstrument ("Gamma/Strings/Violin.sfz", "violin.wav", 440.0);
        start();
        std::map<juce::String, double> pitchOfPreset;
        for (const auto& [preset, sample] : presetSamples())
            pitchOfPreset[preset] = pitchOfSample.at (juce::File (sample).getFileName());
        ASSERT_EQ (pitchOfPreset.size(), 3u);

        const auto copy = Platform::ChildProcessRunner::run ({ "/bin/cp", "-a", scratch.child ("one").getFullPathName(),
                                                               scratch.child ("two").getFullPathName() }, 60000);
        ASSERT_EQ (copy.exitCode, 0);
        testing_support::removeTree (scratch.child ("one"));
        useDataHome ("two");
        start();
        ASSERT_EQ (::rename (scratch.child ("two").getFullPathName().toRawUTF8(), scratch.child ("three").getFullPathName().toRawUTF8()), 0);
        useDataHome ("three");

        for (const auto* step : { "moved", "started again" })
        {
            AmbrelProcessor processor;
            processor.prepareToPlay (rate, 480);
            std::map<juce::String, double> pitchNow;
            for (const auto& [preset, sample] : presetSamples())
                pitchNow[preset] = renderedPitch (processor, preset);
            ASSERT_EQ (pitchNow.size(), pitchOfPreset.size()) << step;
            for (const auto& [preset, pitch] : pitchOfPreset)
                EXPECT_NEAR (pitchNow[preset], pitch, pitch * 0.01) << step << ": " << preset;
        }
        EXPECT_EQ (replacedCount(), 0);
    }

    // Alpha removed and a new Alpha/Kit.sfz put in its place: its preset plays the new file, and the
    // old one is kept in the Replaced folder.
    TEST_F (LibraryFollowsItsFiles, APackReplacedUnderItsFolderNameGetsItsPresetWrittenAnew)
    {
        writeInstrument ("Alpha/Kit.sfz", "old.wav", 220.0);
        writeInstrument ("Beta/Kit.sfz", "beta.wav", 330.0);
        start();
        const auto before = presetSamples();
        ASSERT_EQ (before.size(), 2u);

        testing_support::removeTree (instruments().getChildFile ("Alpha"));
        writeInstrument ("Alpha/Kit.sfz", "new.wav", 261.63);
        start();

        auto after = before;
        after["Sampled - Kit"] = instruments().getChildFile ("Alpha/new.wav").getFullPathName();
        EXPECT_EQ (presetSamples(), after);
        EXPECT_EQ (replacedCount(), 1);

        // Its preset is the file's own from now on: a later start leaves everything as it is.
        start();
        EXPECT_EQ (presetSamples(), after);
        EXPECT_EQ (replacedCount(), 1);
    }

    // An SFZ file renamed in letter case only: it keeps its preset under its name, playing its samples,
    // and gets no twin, also at a later start that takes the pack from the memory.
    TEST_F (LibraryFollowsItsFiles, AnSfzFileRenamedInLetterCaseOnlyKeepsItsPreset)
    {
        writeInstrument ("Alpha/Kit.sfz", "alpha.wav", 220.0);
        start();
        const auto before = presetSamples();
        ASSERT_EQ (before.size(), 1u);

        ASSERT_TRUE (instruments().getChildFile ("Alpha/Kit.sfz").moveFileTo (instruments().getChildFile ("Alpha/kit.sfz")));
        // The start after the rename remembers the pack as settled, and the next one takes it from the memory.
        juce::Thread::sleep ((int) (PackScanMemory::unsettledNanoseconds / 1000000) + 100);
        for (const auto* step : { "renamed", "started again" })
        {
            start();
            EXPECT_EQ (presetSamples(), before) << step;
            EXPECT_EQ (replacedCount(), 0) << step;
        }
    }

    // A pack holding B/Kit.sfz and C/Kit.sfz, its memory lost, and A/Kit.sfz (ranked first) added: each
    // file has exactly one preset, and that preset plays it.
    TEST_F (LibraryFollowsItsFiles, WithTheMemoryLostEveryFileKeepsExactlyItsOwnPreset)
    {
        writeInstrument ("Drums/B/Kit.sfz", "b.wav", 220.0);
        writeInstrument ("Drums/C/Kit.sfz", "c.wav", 330.0);
        start();
        const auto before = presetSamples();
        ASSERT_EQ (before.size(), 2u);
        ASSERT_TRUE (PackScanMemory::defaultMemoryFile().deleteFile());
        writeInstrument ("Drums/A/Kit.sfz", "a.wav", 440.0);

        for (const auto* step : { "memory lost", "started again" })
        {
            start();
            std::map<juce::String, int> presetsOfSample;
            for (const auto& [preset, sample] : presetSamples())
                ++presetsOfSample[juce::File (sample).getFileName()];
            const std::map<juce::String, int> expected { { "a.wav", 1 }, { "b.wav", 1 }, { "c.wav", 1 } };
            EXPECT_EQ (presetsOfSample, expected) << step;
            for (const auto& [preset, sample] : before)
                EXPECT_EQ (presetSamples()[preset], sample) << step << ": " << preset;
        }
    }

    // A broken SFZ mended in place, its size and modification time as they were, is picked up at the
    // next start: its change time moved.
    TEST_F (LibraryFollowsItsFiles, APassedOverFileMendedWithItsSizeAndTimeKeptIsPickedUp)
    {
        writeInstrument ("Mended/Kit.sfz", "good.wav", 220.0);
        const auto sfz = instruments().getChildFile ("Mended/Kit.sfz");
        const juce::String broken ("<region> sample=gone.wav key=60\n"), mended ("<region> sample=good.wav key=60\n");
        ASSERT_EQ (broken.length(), mended.length());
        sfz.replaceWithText (broken);
        start();
        ASSERT_TRUE (presetSamples().empty());

        struct stat info {};
        ASSERT_EQ (::stat (sfz.getFullPathName().toRawUTF8(), &info), 0);
        // Written over in place: the folder, where the missing sample would appear, does not change.
        std::ofstream (sfz.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc) << mended.toStdString();
        const timespec times[] { info.st_atim, info.st_mtim };
        ASSERT_EQ (::utimensat (AT_FDCWD, sfz.getFullPathName().toRawUTF8(), times, 0), 0);

        start();
        EXPECT_EQ (presetSamples()["Sampled - Kit"], instruments().getChildFile ("Mended/good.wav").getFullPathName());
    }
}
