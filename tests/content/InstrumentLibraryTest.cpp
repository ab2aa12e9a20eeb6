#include "content/InstrumentLibrary.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    juce::StringArray presetNamesFor (const juce::String& path)
    {
        const juce::File file (path);
        juce::StringArray names;
        for (const auto& planned : InstrumentCategories::presetsFor (path.toLowerCase(), file.getFileNameWithoutExtension(),
                                                                     InstrumentLibrary::cleanInstrumentName (file)))
            names.add (planned.name);
        return names;
    }

    TEST (InstrumentLibraryRules, CategoriesFollowTheFirstMatchingKeyword)
    {
        struct Case
        {
            const char* path;
            juce::StringArray names;
        };
        const Case cases[] = {
            { "/p/jRhodes/stereo/jrhodes.sfz", { "Pianos - Rhodes Mk I" } },
            { "/p/jRhodes/mono/jrhodes.sfz", {} },
            { "/p/Pack/includes/part.sfz", {} },
            { "/p/Salamander/Grand.sfz", { "Pianos - Grand Concert", "Pianos - Grand Intimate", "Pianos - Grand Pop" } },
            { "/p/Recorded/My Take.sfz", { "Recorded - My Take" } },
            { "/p/Winds/hornpipe.sfz", { "Brass - French Horn" } },
            { "/p/Winds/englishhorn.sfz", { "Sampled - englishhorn" } },
            { "/p/Section/Violin_Solo-Sustain.sfz", { "Strings - Violin Solo" } },
            { "/p/Guitars/SteelGuitar.sfz", { "Guitars - Steel" } },
            { "/p/Guitars/ElectricGuitar.sfz", { "Guitars - Electric" } },
            { "/p/Guitars/Twelve.sfz", { "Guitars - Twelve" } },
            { "/p/Strum/Twelve.sfz", { "Sampled - Twelve" } },
            { "/p/Keys/harpsichord.sfz", { "Pianos - Harpsichord" } },
            { "/p/Harps/harp.sfz", { "Strings - Harp" } },
            { "/p/Bass/FingerBass.sfz", { "Basses - Electric Bass" } },
            { "/p/Bells/Tubular_Bells-Hit.sfz", { "Percussion - Tubular Bells" } },
        };
        for (const auto& c : cases)
            EXPECT_EQ (presetNamesFor (c.path), c.names) << c.path;
    }

    TEST (InstrumentLibraryRules, RankingPrefersShallowThenBetterScoredFiles)
    {
        EXPECT_EQ (InstrumentLibrary::scoreSfzFile ("/a/piano_stereo_sustain.sfz"), 7);
        EXPECT_EQ (InstrumentLibrary::scoreSfzFile ("/a/piano_mono.sfz"), 0);
        EXPECT_EQ (InstrumentLibrary::scoreSfzFile ("/a/Rhodes_legato.sfz"), -3);

        TempFolder root ("ambrel-rank");
        for (const auto* path : { "Pack/deeper/piano_stereo_sustain_poly.sfz", "Pack/piano_mono.sfz",
                                  "Pack/piano_stereo_sustain.sfz", "Pack/Retuned Piano.sfz", "Pack/piano_Retuned.sfz" })
            root.child (path).create();
        const auto ranked = InstrumentLibrary::collectRankedSfzFiles ({ root.get(), root.get() });
        ASSERT_EQ (ranked.size(), 3);
        EXPECT_EQ (ranked[0].getFileName(), "piano_stereo_sustain.sfz");
        EXPECT_EQ (ranked[1].getFileName(), "piano_mono.sfz");
        EXPECT_EQ (ranked[2].getFileName(), "piano_stereo_sustain_poly.sfz");
    }

    TEST (InstrumentLibraryRules, LicenceAndSourceComeFromThePackTexts)
    {
        TempFolder root ("ambrel-licence");
        const auto sfz = root.child ("audio-free/Pack/Keys/piano.sfz");
        sfz.create();
        sfz.replaceWithText ("<region> sample=a.wav\n");
        root.child ("audio-free/Pack/notes.txt").replaceWithText ("Licensed CC BY-NC 4.0\n");
        root.child ("audio-free/Pack/README").replaceWithText ("See (https://example.org/pack) for more\n");
        auto licence = InstrumentLibrary::scanPackLicence (sfz);
        EXPECT_FALSE (licence.distributable);
        EXPECT_EQ (licence.sourceUrl, "https://example.org/pack");

        root.child ("audio-free/Pack/notes.txt").deleteFile();
        root.child ("audio-free/Pack/README").replaceWithText ("http://example.org/a\nnext line");
        licence = InstrumentLibrary::scanPackLicence (sfz);
        EXPECT_TRUE (licence.distributable);
        EXPECT_EQ (licence.sourceUrl, "http://example.org/a");

        // A FIFO named like a read-me must not block the scan.
        ::mkfifo (root.child ("audio-free/Pack/Keys/readme.txt").getFullPathName().toRawUTF8(), 0600);
        licence = InstrumentLibrary::scanPackLicence (sfz);
        EXPECT_EQ (licence.sourceUrl, "http://example.org/a");
    }

    TEST (InstrumentLibraryRules, CleanNamesCutTheLastDashAndSpaceTheUnderscores)
    {
        EXPECT_EQ (InstrumentLibrary::cleanInstrumentName (juce::File ("/a/Violin_Solo-Sustain.sfz")), "Violin Solo");
        EXPECT_EQ (InstrumentLibrary::cleanInstrumentName (juce::File ("/a/Big-Choir - Aahs.sfz")), "Big-Choir");
        EXPECT_EQ (InstrumentLibrary::cleanInstrumentName (juce::File ("/a/Cello.sfz")), "Cello");
    }

    class InstrumentLibraryRun : public ::testing::Test
    {
    protected:
        juce::File instruments = AmbrelProcessor::getInstrumentsFolder();
        juce::File presets = PresetManager::getPresetsFolder();

        void installPack (const juce::String& relativeSfz, const juce::String& readme = {})
        {
            const auto sfz = instruments.getChildFile (relativeSfz);
            sfz.getParentDirectory().createDirectory();
            testing_support::writeWav (sfz.getSiblingFile ("c4.wav"), testing_support::makeSine (261.63, 44100.0, 4410), 44100.0);
            sfz.replaceWithText ("<region> sample=c4.wav lokey=48 hikey=72 pitch_keycenter=60\n");
            if (readme.isNotEmpty())
                sfz.getParentDirectory().getChildFile ("readme.txt").replaceWithText (readme);
        }

        static juce::String fileText (const juce::File& file) { return file.loadFileAsString(); }
    };

    TEST_F (InstrumentLibraryRun, WritesEachInstrumentOnceAndLeavesTheUserStateAlone)
    {
        installPack ("RhodesPack/Rhodes_stereo_sustain.sfz", "CC BY-NC https://example.org/rhodes");
        installPack ("RhodesPack/more/epiano.sfz");
        installPack ("Winds/hornpipe.sfz");

        AmbrelProcessor processor;
        ASSERT_TRUE (presets.getChildFile ("Pianos - Rhodes.xml").existsAsFile());
        ASSERT_TRUE (presets.getChildFile ("Brass - French Horn.xml").existsAsFile());
        EXPECT_TRUE (processor.presetManager.isPresetProtected ("Pianos - Rhodes"));
        EXPECT_FALSE (processor.presetManager.isPresetDistributable ("Pianos - Rhodes"));
        EXPECT_EQ (processor.presetManager.getPresetInfo ("Pianos - Rhodes").source, "https://example.org/rhodes");
        EXPECT_EQ (processor.presetManager.getPresetMode ("Pianos - Rhodes"), 1);
        EXPECT_TRUE (presets.getChildFile (InstrumentLibrary::markerFileName).existsAsFile());
        EXPECT_TRUE (fileText (presets.getChildFile ("Pianos - Rhodes.xml")).contains ("RhodesPack/c4.wav"));

        // The user's sound is what it was, and an existing preset is never rewritten.
        processor.parameters.getParameter ("FILTER_CUTOFF")->setValueNotifyingHost (0.25f);
        processor.addZoneFromFile (instruments.getChildFile ("Winds/c4.wav").getFullPathName(), 10, 20, 15);
        const auto stateBefore = processor.parameters.copyState().toXmlString();
        const auto zonesBefore = processor.zones.size();
        const auto presetBefore = fileText (presets.getChildFile ("Pianos - Rhodes.xml"));
        processor.presetManager.currentPresetName = "Lead - Mine";

        presets.getChildFile ("Brass - French Horn.xml").deleteFile();
        processor.buildInstrumentLibrary();

        EXPECT_TRUE (presets.getChildFile ("Brass - French Horn.xml").existsAsFile());
        EXPECT_EQ (fileText (presets.getChildFile ("Pianos - Rhodes.xml")), presetBefore);
        EXPECT_EQ (processor.parameters.copyState().toXmlString(), stateBefore);
        EXPECT_EQ (processor.zones.size(), zonesBefore);
        EXPECT_EQ (processor.zones[0].loKey, 10);
        EXPECT_EQ (processor.presetManager.currentPresetName.get(), "Lead - Mine");
    }

    TEST_F (InstrumentLibraryRun, OldLibraryPresetsMoveAsideOnlyWhenTheLibraryWroteThem)
    {
        presets.createDirectory();
        presets.getChildFile ("Strings - Old.xml").replaceWithText ("<Parameters veskProtected=\"1\"/>");
        presets.getChildFile ("Strings - Mine.xml").replaceWithText ("<Parameters/>");
        presets.getChildFile ("Organ - Favourite.xml").replaceWithText ("<Parameters veskFavorite=\"1\"/>");
        installPack ("Winds/hornpipe.sfz");

        AmbrelProcessor processor;
        EXPECT_FALSE (presets.getChildFile ("Strings - Old.xml").exists());
        EXPECT_EQ (fileText (presets.getChildFile ("Replaced/Strings - Old.xml")), "<Parameters veskProtected=\"1\"/>");
        EXPECT_TRUE (presets.getChildFile ("Strings - Mine.xml").existsAsFile());
        EXPECT_TRUE (presets.getChildFile ("Organ - Favourite.xml").existsAsFile());

        // With the marker in place, nothing more moves.
        presets.getChildFile ("Strings - Later.xml").replaceWithText ("<Parameters veskProtected=\"1\"/>");
        processor.buildInstrumentLibrary();
        EXPECT_TRUE (presets.getChildFile ("Strings - Later.xml").existsAsFile());
    }

    TEST_F (InstrumentLibraryRun, NoInstrumentsMeansNoWorkAndNoMarker)
    {
        AmbrelProcessor processor;
        EXPECT_FALSE (presets.getChildFile (InstrumentLibrary::markerFileName).exists());
    }
}
