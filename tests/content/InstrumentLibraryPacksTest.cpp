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

#include <sys/stat.h>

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

    // A sample file that is not audio gives no zone, and an instrument of nothing else no preset; the
    // instrument is passed over until its samples change, as one whose samples are missing is.
    TEST_F (InstrumentLibraryPacks, AnSfzWhoseSamplesAreNotAudioGivesNoPresetUntilTheyAre)
    {
        const auto root = scratch.child ("Instruments");
        const auto broken = root.getChildFile ("JunkPack/broken.sfz");
        writeInstrument (broken, "<region> sample=fake.wav key=62\n");
        const auto fake = broken.getSiblingFile ("fake.wav");
        fake.replaceWithText ("not a sound");
        AmbrelProcessor processor;
        const auto build = [&]
        {
            CapturedLog log;
            InstrumentLibrary (processor, { root }).build();
            return log.linesContaining ("no preset from " + broken.getFullPathName() + ": Sample files could not be read as audio");
        };

        EXPECT_EQ (build(), 1);
        EXPECT_FALSE (presets.getChildFile ("Sampled - broken.xml").exists());
        EXPECT_EQ (build(), 0);

        // The real sample written over the junk in place.
        testing_support::writeWav (fake, testing_support::makeSine (293.66, 44100.0, 441), 44100.0);
        EXPECT_EQ (build(), 0);
        EXPECT_TRUE (presets.getChildFile ("Sampled - broken.xml").existsAsFile());
    }

    // A pack copied in two steps: the instruments first, their samples later, into a folder that was
    // not there or into one that was. The start after the samples came makes the presets; the starts
    // between read nothing again.
    TEST_F (InstrumentLibraryPacks, AnSfzWhoseSamplesArriveAfterAStartBecomesAPresetAtTheNext)
    {
        const auto root = scratch.child ("Instruments");
        const auto flute = root.getChildFile ("Pack/Flute.sfz"), oboe = root.getChildFile ("Pack/Oboe.sfz");
        root.getChildFile ("Pack/Oboe").createDirectory();
        flute.replaceWithText ("<region> sample=Samples/Flute/c5.wav key=72\n");
        oboe.replaceWithText ("<region> sample=Oboe/a4.wav key=69\n");
        AmbrelProcessor processor;
        const auto build = [&]
        {
            CapturedLog log;
            InstrumentLibrary (processor, { root }).build();
            return log.linesContaining ("no preset from ");
        };
        const auto tone = testing_support::makeSine (523.25, 44100.0, 441);

        EXPECT_EQ (build(), 2);
        EXPECT_EQ (build(), 0);

        testing_support::writeWav (root.getChildFile ("Pack/Oboe/a4.wav"), tone, 44100.0);
        EXPECT_EQ (build(), 0);
        EXPECT_TRUE (presets.getChildFile ("Woodwinds - Oboe.xml").existsAsFile());
        EXPECT_FALSE (presets.getChildFile ("Woodwinds - Flute.xml").exists());

        root.getChildFile ("Pack/Samples/Flute").createDirectory();
        testing_support::writeWav (root.getChildFile ("Pack/Samples/Flute/c5.wav"), tone, 44100.0);
        EXPECT_EQ (build(), 0);
        EXPECT_TRUE (presets.getChildFile ("Woodwinds - Flute.xml").existsAsFile());
    }

    // The memory as the build before this one wrote it (size, modification time, path) is read: its
    // files are tried once more, since it did not know their samples, and then remembered with them.
    TEST_F (InstrumentLibraryPacks, TheMemoryOfTheBuildBeforeIsReadAndItsFilesTriedOnceMore)
    {
        const auto root = scratch.child ("Instruments");
        const auto broken = root.getChildFile ("Pack/Broken Flute.sfz");
        writeInstrument (broken, "<region> sample=gone.wav key=60\n");
        struct stat info {};
        ASSERT_EQ (::stat (broken.getFullPathName().toRawUTF8(), &info), 0);
        const auto memory = PassedOverSfzFiles::defaultMemoryFile();
        memory.getParentDirectory().createDirectory();
        memory.replaceWithText (juce::String ((juce::int64) info.st_size) + " "
                                + juce::String ((juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec) + " "
                                + broken.getFullPathName() + "\n");
        AmbrelProcessor processor;
        const auto build = [&]
        {
            CapturedLog log;
            InstrumentLibrary (processor, { root }).build();
            return log.linesContaining ("no preset from " + broken.getFullPathName());
        };

        EXPECT_EQ (build(), 1);
        EXPECT_EQ (build(), 0);
        EXPECT_TRUE (memory.loadFileAsString().contains ("\t" + broken.getParentDirectory().getFullPathName()));
    }

    // Every SFZ of a pack becomes a preset. A name the rules give several files stays with the first
    // (the name its preset has had), and each other file is named after itself; a pack installed later
    // never takes over the name, even when it ranks first.
    TEST_F (InstrumentLibraryPacks, EverySfzBecomesAPresetOfItsOwnName)
    {
        const auto root = scratch.child ("Instruments");
        // The layout of FreePats' electric bass pack, and a marimba with its cross-faded variant.
        writeInstrument (root.getChildFile ("electric-bass-YR/FingerBassYR 20190930.sfz"), "<region> sample=c4.wav key=40\n");
        writeInstrument (root.getChildFile ("electric-bass-YR/PickedBassYR 20190930.sfz"), "<region> sample=c4.wav key=41\n");
        writeInstrument (root.getChildFile ("Terkelsen Marimba/Marimba.sfz"), "<region> sample=c4.wav key=60\n");
        writeInstrument (root.getChildFile ("Terkelsen Marimba/Marimba - xfade.sfz"), "<region> sample=c4.wav key=61\n");
        AmbrelProcessor processor;
        const auto rootOf = [&] (const char* name)
        {
            const auto preset = presets.getChildFile (juce::String (name) + ".xml");
            const auto text = preset.loadFileAsString();
            return text.fromFirstOccurrenceOf ("rootNote=\"", false, false).getIntValue() * (preset.existsAsFile() ? 1 : -1);
        };

        InstrumentLibrary (processor, { root }).build();
        EXPECT_EQ (rootOf ("Basses - Electric Bass"), 40);
        EXPECT_EQ (rootOf ("Basses - Picked Bass YR"), 41);
        // "Marimba - xfade.sfz" sorts before "Marimba.sfz" and has had the name; the other file's own name
        // is that name too.
        EXPECT_EQ (rootOf ("Percussion - Marimba"), 61);
        EXPECT_EQ (rootOf ("Percussion - Marimba (2)"), 60);
        EXPECT_EQ (presetsStartingWith ("Basses - "), 2);

        // "Bass" ranks before "electric-bass-YR", and its instrument is an electric bass too.
        juce::Thread::sleep (20);
        writeInstrument (root.getChildFile ("Bass/FingerBass.sfz"), "<region> sample=c4.wav key=42\n");
        InstrumentLibrary (processor, { root }).build();
        EXPECT_EQ (rootOf ("Basses - Electric Bass"), 40);
        EXPECT_EQ (rootOf ("Basses - Finger Bass"), 42);
        EXPECT_EQ (presetsStartingWith ("Basses - "), 3);
    }

    // A start killed while it writes the library: the next start takes the presets it wrote for its own,
    // and moves none of them aside as if an old library had written them.
    TEST_F (InstrumentLibraryPacks, PresetsOfARunThatDiedStayWhereTheyAre)
    {
        const auto root = scratch.child ("Instruments");
        writeInstrument (root.getChildFile ("Pack/hornpipe.sfz"));
        writeInstrument (root.getChildFile ("Pack/Flute.sfz"));
        AmbrelProcessor processor;
        {
            InstrumentLibrary dying (processor, { root });
            ASSERT_TRUE (dying.start());
            dying.writeNext (1);
        }
        ASSERT_EQ (presetsStartingWith ("Woodwinds - ") + presetsStartingWith ("Brass - "), 1);

        InstrumentLibrary (processor, { root }).build();
        EXPECT_TRUE (presets.getChildFile ("Woodwinds - Flute.xml").existsAsFile());
        EXPECT_TRUE (presets.getChildFile ("Brass - French Horn.xml").existsAsFile());
        EXPECT_FALSE (presets.getChildFile ("Replaced").exists());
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
