#include "content/InstrumentLibrary.h"
#include "content/InstrumentLibraryJob.h"
#include "content/PassedOverSfzFiles.h"
#include "engine/processor/AmbrelProcessor.h"
#include "platform/AppDataFolder.h"
#include "presets/PresetFile.h"
#include "support/FactoryMarker.h"
#include "support/MessagePump.h"
#include "support/PackFixtures.h"
#include "support/PresetFolders.h"
#include "support/SampleFixtures.h"
#include "support/Signals.h"
#include "support/SmallVolume.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
    // A deadline that only a hang passes: the work it bounds takes seconds.
    constexpr int constructionDeadlineMs = 180000;

    // What the library logs while it lives.
    class CapturedLog : public juce::Logger
    {
    public:
        CapturedLog() { juce::Logger::setCurrentLogger (this); }
        ~CapturedLog() override { juce::Logger::setCurrentLogger (nullptr); }

        int linesContaining (const juce::String& text) const
        {
            int count = 0;
            for (const auto& line : lines)
                count += line.contains (text) ? 1 : 0;
            return count;
        }

        juce::StringArray lines;

    private:
        void logMessage (const juce::String& message) override { lines.add (message); }
    };

    class InstrumentLibraryPacks : public ::testing::Test
    {
    protected:
        juce::File instruments = AmbrelProcessor::getInstrumentsFolder();
        juce::File presets = PresetManager::getPresetsFolder();
        TempFolder scratch { "ambrel-library-packs" };

        struct Construction
        {
            bool finished = false;
            double seconds = 0.0;
            juce::String log;
        };

        // A processor constructed in a process of its own on this test's data folder, as a host does.
        Construction constructElsewhere() const
        {
            static int runs = 0;
            const auto logFile = scratch.child ("construction-" + juce::String (++runs) + ".log");
            const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
            juce::ChildProcess child;
            const auto start = juce::Time::getMillisecondCounterHiRes();
            Construction result;
            if (! child.start (juce::StringArray { "/bin/sh", "-c", "exec \"$0\" \"$1\" 2>\"$2\"", AMBREL_CONSTRUCT_PROCESSOR,
                                                   dataHome, logFile.getFullPathName() }, 0))
                return result;
            result.finished = child.waitForProcessToFinish (constructionDeadlineMs) && child.getExitCode() == 0;
            if (! result.finished)
                child.kill();
            result.seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
            result.log = logFile.loadFileAsString();
            return result;
        }

        static int linesContaining (const juce::String& log, const juce::String& text)
        {
            int count = 0;
            for (const auto& line : juce::StringArray::fromLines (log))
                count += line.contains (text) ? 1 : 0;
            return count;
        }

        int presetsStartingWith (const juce::String& prefix) const
        {
            int count = 0;
            for (const auto& file : presets.findChildFiles (juce::File::findFiles, false, "*.xml"))
                count += file.getFileName().startsWith (prefix) ? 1 : 0;
            return count;
        }

        void writeInstrument (const juce::File& sfz, const juce::String& text = "<region> sample=c4.wav key=60\n") const
        {
            sfz.getParentDirectory().createDirectory();
            testing_support::writeWav (sfz.getSiblingFile ("c4.wav"), testing_support::makeSine (261.63, 44100.0, 441), 44100.0);
            sfz.replaceWithText (text);
        }
    };

    TEST_F (InstrumentLibraryPacks, ThousandsOfInstrumentsInOnePackGiveAtMostItsShare)
    {
        const auto pack = instruments.getChildFile ("Piano Pack");
        testing_support::writeManyInstrumentsPack (pack, 20000, 1000);

        const auto first = constructElsewhere();
        ASSERT_TRUE (first.finished) << first.log;
        EXPECT_EQ (presetsStartingWith ("Sampled - Piano Stereo Sustain"), InstrumentLibrary::maxPresetsPerPack);
        EXPECT_EQ (linesContaining (first.log, "passed over 19000 more of its SFZ files"), 1) << first.log;

        // Without the sample every file would fail to parse, and say so: the next construction reads
        // none of the files the pack's share left out, and none whose preset exists.
        pack.getChildFile ("piano.wav").deleteFile();
        const auto second = constructElsewhere();
        ASSERT_TRUE (second.finished) << second.log;
        EXPECT_FALSE (second.log.contains ("no preset from")) << second.log;
        EXPECT_EQ (presetsStartingWith ("Sampled - Piano Stereo Sustain"), InstrumentLibrary::maxPresetsPerPack);
    }

    TEST_F (InstrumentLibraryPacks, HugeAndDeepPacksAreReadOnlyToTheirBounds)
    {
        writeInstrument (instruments.getChildFile ("Winds/hornpipe.sfz"));
        ASSERT_TRUE (constructElsewhere().finished);
        const auto without = constructElsewhere();
        ASSERT_TRUE (without.finished);

        const auto many = instruments.getChildFile ("Many"), deep = instruments.getChildFile ("Deep");
        testing_support::writeEmptyFiles (many, 200000, 1000);
        testing_support::writeNestedFolders (deep, 3000);
        presets.getChildFile ("Brass - French Horn.xml").deleteFile();

        const auto with = constructElsewhere();
        testing_support::removeTree (many);
        testing_support::removeTree (deep);
        ASSERT_TRUE (with.finished) << with.log;
        EXPECT_TRUE (with.log.contains ("Stopped reading " + many.getFullPathName())) << with.log;
        EXPECT_TRUE (with.log.contains ("levels deep unread in " + deep.getFullPathName())) << with.log;
        // Neither hides the pack beside it.
        EXPECT_TRUE (presets.getChildFile ("Brass - French Horn.xml").existsAsFile());
        EXPECT_LT (with.seconds, without.seconds + 30.0);
    }

    TEST_F (InstrumentLibraryPacks, AnSfzThatGaveNoPresetIsReadAgainOnlyOnceItChanged)
    {
        const auto root = scratch.child ("Instruments");
        const auto broken = root.getChildFile ("Pack/Broken Flute.sfz");
        writeInstrument (broken, "<group> volume=-3\n");
        writeInstrument (root.getChildFile ("Pack/hornpipe.sfz"));
        AmbrelProcessor processor;
        const auto build = [&]
        {
            CapturedLog log;
            InstrumentLibrary (processor, { root }).build();
            return log.linesContaining ("no preset from " + broken.getFullPathName() + ": No <region> with a sample found");
        };

        EXPECT_EQ (build(), 1);
        EXPECT_EQ (build(), 0);

        // A damaged memory costs a parse again, nothing more.
        const auto memory = PassedOverSfzFiles::defaultMemoryFile();
        ASSERT_TRUE (memory.existsAsFile());
        memory.replaceWithText ("12 x /a\n\n-1 5\n99999999999999999999 1 /b\n%zz\x01\xff garbage\n");
        EXPECT_EQ (build(), 1);
        EXPECT_EQ (build(), 0);

        broken.replaceWithText ("<region> sample=c4.wav key=62\n");
        EXPECT_EQ (build(), 0);
        EXPECT_TRUE (presets.getChildFile ("Woodwinds - Flute.xml").existsAsFile());
        EXPECT_TRUE (presets.getChildFile ("Brass - French Horn.xml").existsAsFile());
    }

    TEST_F (InstrumentLibraryPacks, NamesFromFilesLoseControlCharacters)
    {
        const auto root = scratch.child ("Instruments");
        writeInstrument (root.getChildFile ("Pack/a\nb.sfz"));
        writeInstrument (root.getChildFile ("Pack/Tab\tbed\x7f.sfz"));
        AmbrelProcessor processor;
        InstrumentLibrary (processor, { root }).build();
        EXPECT_TRUE (presets.getChildFile ("Sampled - ab.xml").existsAsFile());
        EXPECT_TRUE (presets.getChildFile ("Sampled - Tabbed.xml").existsAsFile());
        EXPECT_EQ (presetsStartingWith ("Sampled - a\n"), 0);
    }

    TEST_F (InstrumentLibraryPacks, TheImportAfterADownloadRunsBetweenTheEditorsMessages)
    {
        constexpr int instrumentsInPack = 250;
        AmbrelProcessor processor;
        testing_support::writeManyInstrumentsPack (instruments.getChildFile ("Piano Pack"), instrumentsInPack, 10);
        processor.parameters.getParameter ("FILTER_CUTOFF")->setValueNotifyingHost (0.25f);
        const auto stateBefore = processor.parameters.copyState().toXmlString();

        bool finished = false;
        InstrumentLibraryJob job (processor);
        job.start ([&] { finished = true; });
        EXPECT_FALSE (finished);
        EXPECT_EQ (presetsStartingWith ("Sampled - Piano"), 0);

        ASSERT_TRUE (pumpMessagesUntil ([&] { return finished; }));
        EXPECT_EQ (presetsStartingWith ("Sampled - Piano"), instrumentsInPack);
        EXPECT_EQ (processor.parameters.copyState().toXmlString(), stateBefore);
    }
}

// An import that meets a full disk leaves only whole presets and remembers none of the files it could not
// write as passed over: the next start with room writes every preset the pack gives.
TEST (InstrumentLibraryOnAFullVolume, LeavesNoBrokenPresetAndTheNextStartWithRoomWritesTheRest)
{
    testing_support::FreshDataHome home;
    testing_support::SmallVolume volume (Platform::productDataFolder(), "4m");
    if (! volume.isMounted())
        GTEST_SKIP() << volume.skipReason();
    const auto presets = home.presetsFolder();
    testing_support::writeFactoryMarker (presets);
    testing_support::writeManyInstrumentsPack (AmbrelProcessor::getInstrumentsFolder().getChildFile ("Pack"), 8, 2);
    const auto presetFiles = [&presets]
    {
        juce::StringArray names;
        for (const auto& file : presets.findChildFiles (juce::File::findFiles, false, "*.xml"))
        {
            EXPECT_NE (PresetFile::read (file), nullptr) << file.getFileName();
            names.add (file.getFileName());
        }
        names.sort (false);
        return names;
    };

    volume.leaveFree (20 * 1024);
    std::make_unique<AmbrelProcessor>().reset();
    const auto onFullVolume = presetFiles();

    volume.makeRoom ("4m");
    std::make_unique<AmbrelProcessor>().reset();
    const auto withRoom = presetFiles();

    // What the pack gives on a volume that never filled up.
    for (const auto& file : presets.findChildFiles (juce::File::findFiles, false, "*.xml"))
        file.deleteFile();
    std::make_unique<AmbrelProcessor>().reset();
    EXPECT_EQ (withRoom, presetFiles());
    EXPECT_LT (onFullVolume.size(), withRoom.size());
    EXPECT_GE (withRoom.size(), 8);
}
