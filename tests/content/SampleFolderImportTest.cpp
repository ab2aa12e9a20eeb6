/*
 * Tests how the processor turns folders of audio files into sampler zones and presets. Folder
 * import appends one-key zones to the live list, auto-mapping builds zones from a file list and
 * splits velocities between files that share a note, and library import saves one preset per
 * sample folder and leaves the last one loaded. LibraryPresetName tests cover turning folder paths
 * into preset names, adding counters to names already taken and refusing unusable names. The
 * fixture deletes presets made with its test prefixes when it is destroyed.
 */
#include "content/LibraryPresetName.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/SampleFixtures.h"
#include "support/Signals.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace testing_support;

namespace
{
    // Sample rate of every written tone; the 8820 samples writeTone uses last 0.2 s at this rate.
    constexpr double rate = 44100.0;

    // The part of a zone these tests compare; mappingsOf also checks that each zone spans one key,
    // its root.
    struct Mapping
    {
        juce::String name;
        int note, loVel, hiVel;
        bool operator== (const Mapping& other) const
        {
            return name == other.name && note == other.note && loVel == other.loVel && hiVel == other.hiVel;
        }
    };

    // Lets gtest print a Mapping in failure messages, e.g. E4 64 1..127.
    std::ostream& operator<< (std::ostream& stream, const Mapping& m)
    {
        return stream << m.name << " " << m.note << " " << m.loVel << ".." << m.hiVel;
    }

    std::vector<Mapping> mappingsOf (const std::vector<SampleZone>& zones)
    {
        std::vector<Mapping> result;
        for (const auto& zone : zones)
        {
            // Failed checks here are recorded but the zone is still added, so the list comparison
            // that follows shows every zone.
            EXPECT_EQ (zone.loKey, zone.rootNote);
            EXPECT_EQ (zone.hiKey, zone.rootNote);
            result.push_back ({ zone.name, zone.rootNote, zone.loVel, zone.hiVel });
        }
        return result;
    }

    // A short tone: its name, when it holds a note, decides; else its pitch does.
    juce::File writeTone (const juce::File& file, double hz = 440.0)
    {
        file.getParentDirectory().createDirectory();
        // hz of 0 writes silence (amplitude 0), which the tests use for files with no detectable
        // note.
        writeWav (file, makeSine (hz, rate, 8820, hz > 0.0 ? 0.5f : 0.0f), rate, 16);
        return file;
    }

    class SampleFolderImportTest : public ::testing::Test
    {
    protected:
        // Runs after every test body; the presets go to the preset manager's folder rather than
        // the temp folder, so they are removed here.
        ~SampleFolderImportTest() override
        {
            for (const auto& name : presetsOf ({ "Strings - ", "X - " }))
                processor.presetManager.deletePreset (name);
        }

        // The presets whose names start with one of the prefixes (any others, e.g. factory presets, aside).
        juce::StringArray presetsOf (std::initializer_list<const char*> prefixes)
        {
            juce::StringArray names;
            for (const auto& name : processor.presetManager.getPresetNames())
                for (const auto* prefix : prefixes)
                    if (name.startsWith (prefix))
                        names.add (name);
            return names;
        }

        TempFolder folder;
        AmbrelProcessor processor;
    };
}

TEST_F (SampleFolderImportTest, AFolderImportAppendsOneKeyZones)
{
    const juce::File kick ("/usr/share/hydrogen/data/drumkits/GMRockKit/Kick-Hard.wav");
    // A zone from a fixed system file added first, with 0 as the expected return; the import must
    // append after it.
    ASSERT_EQ (processor.addZoneFromFile (kick.getFullPathName(), 36, 36, 36), 0);
    // Recorded so the test can show the folder import leaves MODE as it was.
    const auto modeBefore = processor.parameters.getRawParameterValue ("MODE")->load();

    const auto samples = folder.child ("samples");
    writeTone (samples.getChildFile ("piano_C4.wav"));
    writeTone (samples.getChildFile ("tone.wav"));           // from its pitch: 69
    writeTone (samples.getChildFile ("BB3.WAV"));            // extensions in any case
    writeOgg (samples.getChildFile ("E4.oga"), makeSine (440.0, rate, 8820, 0.5f), rate); // Ogg audio's own extension
    writeTone (samples.getChildFile ("hit_036.wav"));
    writeTone (samples.getChildFile ("quiet.wav"), 0.0);     // no note: skipped
    samples.getChildFile ("junk_C5.wav").replaceWithText ("junk"); // not audio, whatever its name says: skipped
    samples.getChildFile ("notes.txt").replaceWithText ("C4");
    writeTone (samples.getChildFile ("sub/D4.wav"));         // not recursive

    // Starting at -1 shows that the import writes both counts.
    int added = -1, skipped = -1;
    processor.importSampleFolder (samples, added, skipped);
    // 5 added (piano_C4, tone, BB3, E4.oga, hit_036) and 2 skipped (quiet.wav, junk_C5.wav);
    // notes.txt isn't counted and sub/D4.wav isn't reached.
    EXPECT_EQ (added, 5);
    EXPECT_EQ (skipped, 2);
    // The existing zone stays first, then the new zones follow in byte order of their names,
    // uppercase before lowercase: BB3, E4, hit_036, piano_C4, tone.
    EXPECT_EQ (mappingsOf (processor.zones), (std::vector<Mapping> { { "Kick-Hard", 36, 1, 127 },
                                                                     { "BB3", 58, 1, 127 },
                                                                     { "E4", 64, 1, 127 },
                                                                     { "hit_036", 36, 1, 127 },
                                                                     { "piano_C4", 60, 1, 127 },
                                                                     { "tone", 69, 1, 127 } }));
    // zones[1], the first imported zone, has normalize on.
    EXPECT_TRUE (processor.zones[1].normalize);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("MODE")->load(), modeBefore);

    // A missing path and a plain file both count as no folder: both counts come back 0 and the six
    // zones stay.
    for (const auto& notAFolder : { folder.child ("missing"), samples.getChildFile ("tone.wav") })
    {
        processor.importSampleFolder (notAFolder, added, skipped);
        EXPECT_EQ (added, 0);
        EXPECT_EQ (skipped, 0);
        EXPECT_EQ (processor.zones.size(), 6u);
    }
}

TEST_F (SampleFolderImportTest, FilesSharingANoteSplitTheVelocities)
{
    const auto files = juce::Array<juce::File> {
        writeTone (folder.child ("C4 c.wav")), writeTone (folder.child ("D4 b.wav")), writeTone (folder.child ("C4 a.wav")),
        writeTone (folder.child ("C4 B.wav")), writeTone (folder.child ("C4 d.wav")), writeTone (folder.child ("D4 a.wav")),
        writeTone (folder.child ("E4.wav")),   writeTone (folder.child ("F4 a.wav")), writeTone (folder.child ("F4 b.wav")),
        writeTone (folder.child ("F4 c.wav")), writeTone (folder.child ("silent.wav"), 0.0),
    };
    int mapped = 0;
    // Ten of the eleven files map; the silent one doesn't. Four C4 files split velocities into
    // 1..31, 32..63, 64..95 and 96..127, three F4 files into 1..42, 43..84 and 85..127, and two D4
    // files into 1..63 and 64..127. Within a note the expected order is byte order, so C4 B takes
    // the lowest band.
    const auto zones = processor.buildAutoMappedZones (files, mapped);
    EXPECT_EQ (mapped, 10);
    EXPECT_EQ (mappingsOf (zones), (std::vector<Mapping> {
                                       { "C4 B", 60, 1, 31 }, { "C4 a", 60, 32, 63 }, { "C4 c", 60, 64, 95 }, { "C4 d", 60, 96, 127 },
                                       { "D4 a", 62, 1, 63 }, { "D4 b", 62, 64, 127 },
                                       { "E4", 64, 1, 127 },
                                       { "F4 a", 65, 1, 42 }, { "F4 b", 65, 43, 84 }, { "F4 c", 65, 85, 127 } }));
    EXPECT_TRUE (processor.zones.empty()); // building the zones touches no zone list

    // A library import asked to stop maps no further file of the folder it reads.
    const std::atomic<bool> stopRequested { true };
    int mappedWhenStopped = 0;
    // With the stop flag already set before the call, the result is empty and mapped stays 0.
    EXPECT_TRUE (processor.buildAutoMappedZones (files, mappedWhenStopped, &stopRequested).empty());
    EXPECT_EQ (mappedWhenStopped, 0);
}

TEST_F (SampleFolderImportTest, ALibraryImportSavesOnePresetPerFolderOfSamples)
{
    const auto strings = folder.child ("Strings");
    writeTone (strings.getChildFile ("Strings - Violins/Vln C4.wav"));
    writeTone (strings.getChildFile ("Strings - Violins/Vln G4.wav"));
    writeTone (strings.getChildFile ("Strings_Cello/cello.wav"));
    writeTone (strings.getChildFile ("Strings_Cello/cello C2.wav"));
    writeTone (strings.getChildFile ("Strings_Cello/cello C2 soft.wav"));
    writeTone (strings.getChildFile ("Quiet/silence.wav"), 0.0); // no note: no preset
    strings.getChildFile ("Empty").createDirectory();

    int saved = 0, mapped = 0;
    // Five files map (both violin files and all three cello files); Quiet has no note and Empty
    // has no files, so only two presets are saved.
    processor.importSampleLibrary (strings, saved, mapped);
    EXPECT_EQ (saved, 2);
    EXPECT_EQ (mapped, 5);
    EXPECT_EQ (presetsOf ({ "Strings" }), juce::StringArray ("Strings - Cello", "Strings - Violins"));

    // The last folder in path order stays loaded, in Sampler mode with the neutral sample settings.
    EXPECT_EQ (processor.presetManager.currentPresetName.get(), "Strings - Cello");
    // cello.wav has no note in its name, so its pitch gives 69. The two C2 files share 36 and
    // split the velocities, cello C2 soft.wav first because a space sorts before the dot.
    EXPECT_EQ (mappingsOf (processor.zones), (std::vector<Mapping> { { "cello C2 soft", 36, 1, 63 },
                                                                     { "cello C2", 36, 64, 127 },
                                                                     { "cello", 69, 1, 127 } }));
    // MODE 1 is the Sampler mode of the comment above, with REVERB_MIX at 0.
    EXPECT_EQ (processor.parameters.getRawParameterValue ("MODE")->load(), 1.0f);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("REVERB_MIX")->load(), 0.0f);

    // A second import of the same folders writes beside the first presets, never over them.
    processor.importSampleLibrary (strings, saved, mapped);
    EXPECT_EQ (saved, 2);
    // The second run's presets take the (2) counter, while the first run's names stay as they
    // were.
    EXPECT_EQ (presetsOf ({ "Strings" }),
               juce::StringArray ("Strings - Cello (2)", "Strings - Cello", "Strings - Violins (2)", "Strings - Violins"));
}

TEST_F (SampleFolderImportTest, FoldersWhoseNamesComeOutTheSameGetACounter)
{
    writeTone (folder.child ("X/Y/a C4.wav"));
    writeTone (folder.child ("X/X - Y/b C4.wav"));
    writeTone (folder.child ("X/x_Y/c C4.wav"));
    int saved = 0, mapped = 0;
    // Folders Y, X - Y and x_Y under X all come out as X - Y; one keeps the plain name and the
    // others take (2) and (3).
    processor.importSampleLibrary (folder.child ("X"), saved, mapped);
    EXPECT_EQ (saved, 3);
    EXPECT_EQ (presetsOf ({ "X - " }), juce::StringArray ("X - Y (2)", "X - Y (3)", "X - Y"));
}

TEST (LibraryPresetName, JoinsTheParentAndTheFolderName)
{
    const struct
    {
        const char* folder;
        const char* name;
    } cases[] = {
        { "/lib/Strings/Strings - Violins", "Strings - Violins" },
        { "/lib/Strings/Strings_Cello", "Strings - Cello" },
        { "/lib/Strings/strings", "Strings - strings" }, // nothing left after the parent's name
        { "/lib/Pads/Warm", "Pads - Warm" },
        { "/lib/A/A-_ - B", "A - B" },
        { "/Strings", "Strings" },                        // the root folder has no name
        { "/lib/Pa\nds/Wa\trm\x1b", "Pads - Warm" },          // control characters from a pack's folder names
    };
    // The cases show the parent's name and separators stripped from the front of the folder name
    // (Strings_Cello gives Cello, A-_ - B gives B), and the whole folder name kept when nothing
    // would remain.
    for (const auto& c : cases)
        EXPECT_EQ (LibraryPresetName::forFolder (juce::File (c.folder)), c.name) << c.folder;
}

TEST (LibraryPresetName, NeverTakesANameThatIsUsedOrUnsafe)
{
    TempFolder presets;
    presets.child ("Lead.xml").replaceWithText ("<Parameters/>");
    presets.child ("Lead (2).xml").replaceWithText ("<Parameters/>");
    const PresetFolder folder (presets.get());

    // Lead and Lead (2) exist as files, so the counter reaches 3, and names in the list count as
    // taken too. pad isn't taken by Pad, so the check is case-sensitive. A path-like or empty name
    // gives an empty result.
    EXPECT_EQ (LibraryPresetName::unused ("Lead", {}, folder), "Lead (3)");
    EXPECT_EQ (LibraryPresetName::unused ("Pad", { "Pad", "Pad (2)" }, folder), "Pad (3)");
    EXPECT_EQ (LibraryPresetName::unused ("pad", { "Pad" }, folder), "pad");
    EXPECT_EQ (LibraryPresetName::unused ("../escape", {}, folder), "");
    EXPECT_EQ (LibraryPresetName::unused ("", {}, folder), "");
}
