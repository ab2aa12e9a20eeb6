/*
 * Checks how SFZ files under an instruments root become presets: the category rules that turn a
 * path below the root into preset names, the ranking of SFZ files within a pack, the licence and
 * source scan of a pack's texts, and name cleaning. It also covers whole library builds run by
 * constructing an AmbrelProcessor or calling build again. The rule tests call the static helpers
 * of InstrumentLibrary and InstrumentCategories directly. The run tests use the processor's real
 * instruments and presets folders, so each one reads the files that its own installPack calls
 * wrote.
 */
#include "content/InstrumentLibrary.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
    // The presets a file found under the root becomes.
    juce::StringArray presetNamesFor (const juce::File& root, const juce::String& relativePath)
    {
        // The file need not exist: presetsFor is given only the keyword path relative to the root,
        // the bare file name and the cleaned name.
        const auto file = root.getChildFile (relativePath);
        juce::StringArray names;
        // Each planned entry is one preset the file would become; an empty list means the file
        // gives no preset.
        for (const auto& planned : InstrumentCategories::presetsFor (InstrumentLibrary::keywordPath (file, root),
                                                                     file.getFileNameWithoutExtension(),
                                                                     InstrumentLibrary::cleanInstrumentName (file)))
            names.add (planned.name);
        return names;
    }

    // One expected classification: a path relative to the root and the preset names it must yield,
    // in order; an empty list means no preset.
    struct RuleCase
    {
        const char* path; // below the root
        juce::StringArray names;
    };

    // Shared by two tests so that the same paths must classify the same way under a plain root and
    // under a root full of keywords.
    const std::vector<RuleCase>& ruleCases()
    {
        // Several pairs differ only in the folder: "Guitars/Twelve.sfz" gives "Guitars - Twelve",
        // but "Strum/Twelve.sfz" falls back to "Sampled - Twelve". So the folder below the root
        // takes part in the match, and a file the rules do not place keeps its raw name under
        // "Sampled".
        static const std::vector<RuleCase> cases {
            { "jRhodes/stereo/jrhodes.sfz", { "Pianos - Rhodes Mk I" } },
            { "jRhodes/mono/jrhodes.sfz", {} },
            { "Pack/includes/part.sfz", {} },
            { "Salamander/Grand.sfz", { "Pianos - Grand Concert", "Pianos - Grand Intimate", "Pianos - Grand Pop" } },
            { "Recorded/My Take.sfz", { "Recorded - My Take" } },
            { "Winds/hornpipe.sfz", { "Brass - French Horn" } },
            { "Winds/englishhorn.sfz", { "Sampled - englishhorn" } },
            { "Section/Violin_Solo-Sustain.sfz", { "Strings - Violin Solo" } },
            { "Strings/Section.sfz", { "Strings - Section" } },
            { "Guitars/SteelGuitar.sfz", { "Guitars - Steel" } },
            { "Guitars/ElectricGuitar.sfz", { "Guitars - Electric" } },
            { "Guitars/Twelve.sfz", { "Guitars - Twelve" } },
            { "Strum/Twelve.sfz", { "Sampled - Twelve" } },
            { "Keys/harpsichord.sfz", { "Pianos - Harpsichord" } },
            { "Harps/harp.sfz", { "Strings - Harp" } },
            { "Bass/FingerBass.sfz", { "Basses - Electric Bass" } },
            { "Bells/Tubular_Bells-Hit.sfz", { "Percussion - Tubular Bells" } },
            { "Cello_Sustain/Cello_Sustain.sfz", { "Strings - Cello Sustain" } },
            { "Bell_Tree/Bell_Tree.sfz", { "Sampled - Bell_Tree" } },
            { "Marimba_soft/Marimba_soft.sfz", { "Percussion - Marimba soft" } },
            { "MyPad/MyPad.sfz", { "Sampled - MyPad" } },
        };
        return cases;
    }

    TEST (InstrumentLibraryRules, CategoriesFollowTheFirstMatchingKeyword)
    {
        for (const auto& c : ruleCases())
            EXPECT_EQ (presetNamesFor (juce::File ("/p"), c.path), c.names) << c.path;
    }

    // Keywords in the folders above the root (a user named Thorn, a folder Sax-Harp) classify nothing.
    TEST (InstrumentLibraryRules, OnlyThePathBelowTheRootIsClassified)
    {
        // Every folder above the root holds a keyword that appears in the rules (Sax, Harp,
        // Strings, organ). The expected names still equal those under "/p", so none of those
        // folders may reach the classifier.
        const juce::File root ("/home/thorn/Sax-Harp Strings/organ/.local/share/Ambrel/Instruments");
        for (const auto& c : ruleCases())
            EXPECT_EQ (presetNamesFor (root, c.path), c.names) << c.path;
    }

    TEST (InstrumentLibraryRules, RankingPrefersShallowThenBetterScoredFiles)
    {
        // These exact scores are what the ranking below orders by within one folder depth; a
        // change to the scoring weights shows up here first.
        EXPECT_EQ (InstrumentLibrary::scoreSfzFile ("/a/piano_stereo_sustain.sfz"), 7);
        EXPECT_EQ (InstrumentLibrary::scoreSfzFile ("/a/piano_mono.sfz"), 0);
        EXPECT_EQ (InstrumentLibrary::scoreSfzFile ("/a/Rhodes_legato.sfz"), -3);

        TempFolder root ("ambrel-rank");
        // Five files go in. Both "Retuned" files, in either case or position, are left out of the
        // result. The deeper stereo sustain file ranks after both shallow ones even though its
        // name holds the same scoring words.
        for (const auto* path : { "Pack/deeper/piano_stereo_sustain_poly.sfz", "Pack/piano_mono.sfz",
                                  "Pack/piano_stereo_sustain.sfz", "Pack/Retuned Piano.sfz", "Pack/piano_Retuned.sfz" })
            root.child (path).create();
        // The same root is passed twice, yet each file appears once, so duplicate roots must not
        // double the list.
        const auto ranked = InstrumentLibrary::collectRankedSfzFiles ({ root.get(), root.get() });
        // Traced: Pack/piano_stereo_sustain (depth 1, score 7), then Pack/piano_mono (depth 1,
        // score 0), then Pack/deeper/... (depth 2).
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
        // The licence words and the web address sit in two different pack texts; the scan combines
        // both into one result.
        root.child ("audio-free/Pack/notes.txt").replaceWithText ("Licensed CC BY-NC 4.0\n");
        root.child ("audio-free/Pack/README").replaceWithText ("See (https://example.org/pack) for more\n");
        // The SFZ lies one folder below the pack's top (Keys), so the scan must climb to the pack
        // folder to find notes.txt and README.
        auto licence = InstrumentLibrary::scanPackLicence (sfz, root.child ("audio-free"));
        EXPECT_FALSE (licence.distributable);
        // The address was written in parentheses; the closing parenthesis must not become part of
        // it.
        EXPECT_EQ (licence.sourceUrl, "https://example.org/pack");

        root.child ("audio-free/Pack/notes.txt").deleteFile();
        // With no non-commercial wording left the pack counts as distributable. The address ends
        // at the line break, so "next line" is not joined onto it.
        root.child ("audio-free/Pack/README").replaceWithText ("http://example.org/a\nnext line");
        licence = InstrumentLibrary::scanPackLicence (sfz, root.child ("audio-free"));
        EXPECT_TRUE (licence.distributable);
        EXPECT_EQ (licence.sourceUrl, "http://example.org/a");

        // A FIFO named like a read-me must not block the scan.
        ::mkfifo (root.child ("audio-free/Pack/Keys/readme.txt").getFullPathName().toRawUTF8(), 0600);
        licence = InstrumentLibrary::scanPackLicence (sfz, root.child ("audio-free"));
        EXPECT_EQ (licence.sourceUrl, "http://example.org/a");
    }

    // Above the pack lie other packs and the user's data folder (the API key file among them): a web
    // address or a licence there says nothing about this pack.
    TEST (InstrumentLibraryRules, TheLicenceScanReadsNothingAboveThePack)
    {
        TempFolder data ("ambrel-licence");
        const auto instruments = data.child ("Ambrel/Instruments");
        // The SFZ lies two levels below the pack folder, so the scan climbs from Deep through Keys
        // to Pack and stops there.
        const auto sfz = instruments.getChildFile ("Pack/Keys/Deep/piano.sfz");
        sfz.create();
        sfz.replaceWithText ("<region> sample=a.wav\n");
        // This file, api_key.txt and readme.txt in the instruments root all hold addresses or
        // licence words. Each lies above the pack, so none may change the result checked below.
        data.child ("todo.txt").replaceWithText ("look at https://example.org/todo, by-nc");
        data.child ("Ambrel/api_key.txt").replaceWithText ("http://key-as-address");
        instruments.getChildFile ("readme.txt").replaceWithText ("CC BY-NC https://example.org/other-pack");

        auto licence = InstrumentLibrary::scanPackLicence (sfz, instruments);
        // A pack with no texts of its own is treated as distributable with no source.
        EXPECT_TRUE (licence.distributable);
        EXPECT_EQ (licence.sourceUrl, "");

        // The hyphenated "CC-BY-NC" spelling must be recognised as well as "CC BY-NC".
        instruments.getChildFile ("Pack/LICENSE").replaceWithText ("CC-BY-NC 4.0 https://example.org/pack");
        licence = InstrumentLibrary::scanPackLicence (sfz, instruments);
        EXPECT_FALSE (licence.distributable);
        EXPECT_EQ (licence.sourceUrl, "https://example.org/pack");
    }

    TEST (InstrumentLibraryRules, CleanNamesCutTheLastDashAndSpaceTheUnderscores)
    {
        // "Violin_Solo-Sustain": cutting at the last dash leaves "Violin_Solo", and the
        // underscores become spaces. "Big-Choir - Aahs": the last dash is the one in " - ", so the
        // earlier one in "Big-Choir" stays and the trailing space is trimmed. "Cello" has no dash
        // and is unchanged.
        EXPECT_EQ (InstrumentLibrary::cleanInstrumentName (juce::File ("/a/Violin_Solo-Sustain.sfz")), "Violin Solo");
        EXPECT_EQ (InstrumentLibrary::cleanInstrumentName (juce::File ("/a/Big-Choir - Aahs.sfz")), "Big-Choir");
        EXPECT_EQ (InstrumentLibrary::cleanInstrumentName (juce::File ("/a/Cello.sfz")), "Cello");
    }

    class InstrumentLibraryRun : public ::testing::Test
    {
    protected:
        juce::File instruments = AmbrelProcessor::getInstrumentsFolder();
        juce::File presets = PresetManager::getPresetsFolder();

        // Writes a playable one-region instrument: a 4410-sample sine named c4.wav beside the SFZ,
        // spanning keys 48 to 72 around 60. It also writes an optional readme.txt in the SFZ's
        // folder for the licence scan.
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
        // Two SFZ files in one pack, but only one "Pianos - Rhodes" preset is expected. The check
        // that it names "RhodesPack/c4.wav", and not "RhodesPack/more/c4.wav", shows that the
        // shallower file won.
        installPack ("RhodesPack/Rhodes_stereo_sustain.sfz", "CC BY-NC https://example.org/rhodes");
        installPack ("RhodesPack/more/epiano.sfz");
        installPack ("Winds/hornpipe.sfz");

        // Constructing the processor builds the library, so the presets must exist right after
        // this line.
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
        // Changes the user's sound and zones before the rebuild, so that the comparisons after it
        // can show the build touched neither.
        processor.addZoneFromFile (instruments.getChildFile ("Winds/c4.wav").getFullPathName(), 10, 20, 15);
        const auto stateBefore = processor.parameters.copyState().toXmlString();
        const auto zonesBefore = processor.zones.size();
        const auto presetBefore = fileText (presets.getChildFile ("Pianos - Rhodes.xml"));
        processor.presetManager.currentPresetName = "Lead - Mine";

        // Only the deleted preset is written again; the Rhodes preset already exists and must stay
        // byte for byte the same.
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
        // Only the protected file counts as one an old library wrote. A plain preset and a
        // favourite stay where they are.
        presets.getChildFile ("Strings - Old.xml").replaceWithText ("<Parameters veskProtected=\"1\"/>");
        presets.getChildFile ("Strings - Mine.xml").replaceWithText ("<Parameters/>");
        presets.getChildFile ("Organ - Favourite.xml").replaceWithText ("<Parameters veskFavorite=\"1\"/>");
        installPack ("Winds/hornpipe.sfz");

        AmbrelProcessor processor;
        EXPECT_FALSE (presets.getChildFile ("Strings - Old.xml").exists());
        // It is moved into Replaced/ with its text intact, not deleted.
        EXPECT_EQ (fileText (presets.getChildFile ("Replaced/Strings - Old.xml")), "<Parameters veskProtected=\"1\"/>");
        EXPECT_TRUE (presets.getChildFile ("Strings - Mine.xml").existsAsFile());
        EXPECT_TRUE (presets.getChildFile ("Organ - Favourite.xml").existsAsFile());

        // With the marker in place, nothing more moves.
        presets.getChildFile ("Strings - Later.xml").replaceWithText ("<Parameters veskProtected=\"1\"/>");
        processor.buildInstrumentLibrary();
        EXPECT_TRUE (presets.getChildFile ("Strings - Later.xml").existsAsFile());
    }

    TEST_F (InstrumentLibraryRun, PacksUnderAFolderNamedLikeAnInstrumentKeepTheirOwnNames)
    {
        TempFolder home ("ambrel-horn");
        // The folder above the root is named with instrument words, including "horn", which the
        // rules map to French Horn for "hornpipe".
        const auto root = home.child ("horn sax harp/Instruments");
        for (const auto* pack : { "Cello_Sustain", "Bell_Tree", "Marimba_soft", "MyPad" })
        {
            const auto sfz = root.getChildFile (juce::String (pack) + "/" + pack + ".sfz");
            sfz.getParentDirectory().createDirectory();
            testing_support::writeWav (sfz.getSiblingFile ("c4.wav"), testing_support::makeSine (261.63, 44100.0, 4410), 44100.0);
            sfz.replaceWithText ("<region> sample=c4.wav key=60\n");
        }

        AmbrelProcessor processor;
        InstrumentLibrary (processor, { root }).build();
        for (const auto* name : { "Strings - Cello Sustain", "Sampled - Bell_Tree", "Percussion - Marimba soft", "Sampled - MyPad" })
            EXPECT_TRUE (presets.getChildFile (juce::String (name) + ".xml").existsAsFile()) << name;
        // No French Horn preset appears, so "horn" in the folder above the root classified
        // nothing.
        EXPECT_FALSE (presets.getChildFile ("Brass - French Horn.xml").exists());
    }

    TEST_F (InstrumentLibraryRun, NoInstrumentsMeansNoWorkAndNoMarker)
    {
        // No pack is installed in this test, so construction finds nothing to import and must
        // leave no marker.
        AmbrelProcessor processor;
        EXPECT_FALSE (presets.getChildFile (InstrumentLibrary::markerFileName).exists());
    }
}
