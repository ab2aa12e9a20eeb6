#include "content/DrumLibraryImport.h"
#include "engine/processor/AmbrelProcessor.h"
#include "engine/processor/ZoneXml.h"
#include "presets/PresetFolder.h"
#include "platform/WholeFileWrite.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <unistd.h>

namespace
{
    using Kit = std::map<int, juce::String>; // note to sample file name without extension
    using Kits = std::map<juce::String, Kit>;

    struct ImportRun
    {
        int presets = -1, zones = -1, notAudio = -1, alreadyThere = -1;
        juce::String notWritten;
        Kits kits;
    };

    Kit kitOfPreset (const juce::String& name)
    {
        Kit kit;
        const auto xml = juce::parseXML (PresetManager::getPresetsFolder().getChildFile (name + ".xml"));
        if (xml != nullptr)
            for (const auto& zone : ZoneXml::readZones (xml->getChildByName (ZoneXml::tagName)))
                kit[zone.rootNote] = zone.name;
        return kit;
    }

    // The library lies below a fixed folder name: classification reads the two folders above a sample.
    class DrumLibraryImportTest : public ::testing::Test
    {
    protected:
        juce::File library() const { return temp.child ("Lib"); }

        // Writes each sample (a short silence: only names and folders classify them) and imports.
        ImportRun import (std::initializer_list<const char*> samples)
        {
            library().createDirectory();
            // A fresh buffer holds whatever its memory held: clear it, or the "silent" samples differ by build.
            juce::AudioBuffer<float> silence (1, 256);
            silence.clear();
            for (const auto* sample : samples)
            {
                library().getChildFile (sample).getParentDirectory().createDirectory();
                testing_support::writeWav (library().getChildFile (sample), silence, 44100.0);
            }
            return importFolder (library());
        }

        ImportRun importFolder (const juce::File& folder)
        {
            const auto before = PresetFolder (PresetManager::getPresetsFolder()).names();
            ImportRun run;
            processor.importDrumLibrary (folder.getFullPathName(), run.presets, run.zones, &run.notAudio, &run.notWritten,
                                         &run.alreadyThere);
            for (const auto& name : PresetFolder (PresetManager::getPresetsFolder()).names())
                if (! before.contains (name))
                    run.kits[name] = kitOfPreset (name);
            return run;
        }

        AmbrelProcessor processor;
        TempFolder temp;
    };
}

TEST_F (DrumLibraryImportTest, KicksInADrumFolderShareTheirKitsOtherSamples)
{
    const auto run = import ({ "Rock/Kick/K1.wav", "Rock/Kick/K2.wav", "Rock/Snare/S1.wav" });
    EXPECT_EQ (run.presets, 2);
    EXPECT_EQ (run.zones, 4);
    EXPECT_EQ (run.kits, (Kits { { "Rock - Kit 01", { { 36, "K1" }, { 38, "S1" } } },
                                 { "Rock - Kit 02", { { 36, "K2" }, { 38, "S1" } } } }));
    EXPECT_EQ (processor.parameters.getRawParameterValue ("MODE")->load(), 2.0f);
    EXPECT_EQ (processor.zones.size(), 2u); // the last kit stays installed
}

TEST_F (DrumLibraryImportTest, PadsFallBackAndRareSoundsGoToOneKit)
{
    const auto run = import ({ "Vintage-Set/Kick_1.wav", "Vintage-Set/Kick_2.wav", "Vintage-Set/HiHat_Closed.wav",
                               "Vintage-Set/Clap.wav", "Vintage-Set/Conga.wav", "Vintage-Set/Crash.wav",
                               "Extra/Snare.wav", "Extra/Pad.wav" });
    // "Vintage-Set" holds no drum word: the text before its last "-" names the kit. "Extra" has no kick.
    const Kit first { { 36, "Kick_1" }, { 42, "HiHat_Closed" }, { 46, "HiHat_Closed" }, { 49, "Crash" }, { 51, "Crash" },
                      { 39, "Clap" }, { 60, "Conga" } };
    const Kit second { { 36, "Kick_2" }, { 42, "HiHat_Closed" }, { 46, "HiHat_Closed" }, { 49, "Crash" }, { 51, "Crash" } };
    EXPECT_EQ (run.kits, (Kits { { "Vintage - Kit 01", first }, { "Vintage - Kit 02", second } }));
    EXPECT_EQ (run.zones, (int) (first.size() + second.size()));
}

TEST_F (DrumLibraryImportTest, SamplesSharingMoreWordsWithTheKitWin)
{
    // In both groups the Jazz snare comes first; each kick takes the snare of its own style.
    const auto run = import ({ "A/Kick_Jazz_02.wav", "A/Snare_Jazz_02.wav", "A/Snare_Rock_02.wav",
                               "B/Kick_Rock_02.wav", "B/Snare_Jazz_02.wav", "B/Snare_Rock_02.wav" });
    EXPECT_EQ (run.kits, (Kits { { "A - Kit 01", { { 36, "Kick_Jazz_02" }, { 38, "Snare_Jazz_02" } } },
                                 { "B - Kit 01", { { 36, "Kick_Rock_02" }, { 38, "Snare_Rock_02" } } } }));
}

TEST_F (DrumLibraryImportTest, KitNumbersHaveTwoDigits)
{
    const auto run = import ({ "Ten/Kick_01.wav", "Ten/Kick_02.wav", "Ten/Kick_03.wav", "Ten/Kick_04.wav", "Ten/Kick_05.wav",
                               "Ten/Kick_06.wav", "Ten/Kick_07.wav", "Ten/Kick_08.wav", "Ten/Kick_09.wav", "Ten/Kick_10.wav" });
    EXPECT_EQ (run.presets, 10);
    EXPECT_EQ (run.notAudio, 0);
    ASSERT_EQ (run.kits.size(), 10u);
    EXPECT_EQ (run.kits.begin()->first, "Ten - Kit 01");
    EXPECT_EQ (run.kits.rbegin()->first, "Ten - Kit 10");
    EXPECT_EQ (run.kits.rbegin()->second, (Kit { { 36, "Kick_10" } }));
}

// A second import of the same library, or of another with the same kit names, adds its kits beside the
// first ones instead of writing over them.
TEST_F (DrumLibraryImportTest, KitsWhosePresetExistsGetTheNextFreeNumber)
{
    const auto first = import ({ "Rock/Kick/K1.wav", "Rock/Kick/K2.wav", "Rock/Snare/S1.wav" });
    ASSERT_EQ (first.presets, 2);
    const auto firstKit = kitOfPreset ("Rock - Kit 01");

    library().getChildFile ("Rock/Kick/K1.wav").deleteFile();
    library().getChildFile ("Rock/Kick/K2.wav").moveFileTo (library().getChildFile ("Rock/Kick/K3.wav"));
    const auto second = importFolder (library());
    EXPECT_EQ (second.presets, 1);
    EXPECT_EQ (second.kits, (Kits { { "Rock - Kit 01 (2)", { { 36, "K3" }, { 38, "S1" } } } }));
    EXPECT_EQ (kitOfPreset ("Rock - Kit 01"), firstKit);
}

// An import that met a full disk (or was cut short) says so, and importing the library again saves what
// is missing without a copy of what the first saved.
TEST_F (DrumLibraryImportTest, ImportingAgainAddsNoCopyAndAKitNotWrittenSaysWhy)
{
    int writes = 0;
    Platform::setWriteCallForTests ([&writes] (int descriptor, const void* data, size_t size) -> ssize_t {
        if (writes++ == 0)
            return ::write (descriptor, data, size);
        errno = ENOSPC;
        return -1;
    });
    const auto first = import ({ "Rock/Kick/K1.wav", "Rock/Kick/K2.wav", "Rock/Snare/S1.wav" });
    Platform::setWriteCallForTests ({});
    EXPECT_EQ (first.presets, 1);
    EXPECT_EQ (first.notWritten, "1 kit could not be written: the disk is full");
    EXPECT_EQ (first.kits, (Kits { { "Rock - Kit 01", { { 36, "K1" }, { 38, "S1" } } } }));

    const auto second = importFolder (library());
    EXPECT_EQ (second.presets, 1);
    EXPECT_EQ (second.notWritten, "");
    EXPECT_EQ (second.kits, (Kits { { "Rock - Kit 02", { { 36, "K2" }, { 38, "S1" } } } }));

    const auto third = importFolder (library());
    EXPECT_EQ (third.presets, 0);
    EXPECT_TRUE (third.kits.empty());
    EXPECT_EQ (processor.zones.size(), 2u); // the last kit is installed all the same
}

// The kit left playing names the sound, whether this import wrote its preset or an earlier one did: a
// save under the name shown is a save of that kit, never one over the preset that played before.
TEST_F (DrumLibraryImportTest, TheKitLeftPlayingNamesTheSound)
{
    const auto first = import ({ "Rock/Kick/K1.wav", "Rock/Kick/K2.wav", "Rock/Snare/S1.wav" });
    ASSERT_EQ (first.presets, 2);
    EXPECT_EQ (first.alreadyThere, 0);
    EXPECT_EQ (processor.presetManager.currentPresetName.get(), "Rock - Kit 02");
    const auto lastKit = kitOfPreset ("Rock - Kit 02");

    const struct
    {
        const char* import;
        const char* removedBefore;
        int saved, alreadyThere;
    } cases[] = {
        { "again", nullptr, 0, 2 },
        { "again after its first kit went", "Rock - Kit 01", 1, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.import);
        if (c.removedBefore != nullptr)
        {
            ASSERT_TRUE (processor.presetManager.deletePreset (c.removedBefore));
        }
        processor.clearZones();
        processor.parameters.getParameter ("MODE")->setValueNotifyingHost (0.0f);
        ASSERT_TRUE (processor.presetManager.savePreset ("My Lead"));
        const auto myLead = PresetManager::getPresetsFolder().getChildFile ("My Lead.xml").loadFileAsString();

        const auto run = importFolder (library());
        EXPECT_EQ (run.presets, c.saved);
        EXPECT_EQ (run.alreadyThere, c.alreadyThere);
        EXPECT_EQ (processor.presetManager.currentPresetName.get(), "Rock - Kit 02");
        EXPECT_FALSE (processor.presetManager.currentPresetName.isUnsaved());
        Kit playing;
        for (const auto& zone : processor.zones)
            playing[zone.rootNote] = zone.name;
        EXPECT_EQ (playing, lastKit);
        EXPECT_EQ (PresetManager::getPresetsFolder().getChildFile ("My Lead.xml").loadFileAsString(), myLead);
    }
}

TEST_F (DrumLibraryImportTest, LibrariesWithoutKicksSaveNothing)
{
    EXPECT_EQ (import ({}).presets, 0);
    EXPECT_EQ (processor.parameters.getRawParameterValue ("MODE")->load(), 0.0f); // the user's sound stays

    const auto run = import ({ "Pads/Pad.wav", "Pads/Snare.wav" });
    EXPECT_EQ (run.presets, 0);
    EXPECT_EQ (run.zones, 0);
    EXPECT_TRUE (run.kits.empty());

    const auto missing = importFolder (temp.child ("missing"));
    EXPECT_EQ (missing.presets, 0);
}

// A file the sample reader cannot open takes no part: a kick of text makes no kit, a snare of text
// leaves its pad to a real one.
TEST_F (DrumLibraryImportTest, FilesThatAreNotAudioMakeNoKit)
{
    for (const auto* text : { "Junk/kick.wav", "Junk/snare.wav", "Rock/Snare.wav" })
    {
        library().getChildFile (text).create();
        library().getChildFile (text).replaceWithText ("not a sound");
    }
    auto junkOnly = importFolder (library().getChildFile ("Junk"));
    EXPECT_EQ (junkOnly.presets, 0);
    EXPECT_EQ (junkOnly.notAudio, 2);
    EXPECT_TRUE (junkOnly.kits.empty());
    EXPECT_EQ (processor.parameters.getRawParameterValue ("MODE")->load(), 0.0f); // the user's sound stays

    const auto run = import ({ "Rock/Kick.wav", "Rock/Snare_2.wav" });
    EXPECT_EQ (run.notAudio, 3);
    EXPECT_EQ (run.kits, (Kits { { "Rock - Kit 01", { { 36, "Kick" }, { 38, "Snare_2" } } } }));
}

TEST_F (DrumLibraryImportTest, HydrogenKitsImportAsALibrary)
{
    const auto run = importFolder (juce::File ("/usr/share/hydrogen/data/drumkits"));
    // Five kicks in GMRockKit; in TR808EmulationKit the "808" in every name makes clave, conga and
    // shaker sub kicks besides the two kicks, so it gives five kits too.
    EXPECT_EQ (run.presets, 10);
    EXPECT_EQ (run.notAudio, 0);
    ASSERT_EQ (run.kits.size(), 10u);
    const auto& rock = run.kits.at ("GMRockKit - Kit 01");
    // The layer named like the kick wins each pad: "hard" is the word they share.
    EXPECT_EQ (rock.at (36), "Kick-Hard");
    EXPECT_EQ (rock.at (38), "Snare-Hard");
    EXPECT_EQ (rock.at (42), "HatClosed-Hard");
    EXPECT_EQ (rock.at (49), "Crash-Hard");
    // "HatOpen" classifies as a closed hat, so the open-hat pad falls back on the closed hats.
    for (const auto note : { 37, 39, 46, 47, 51 })
        EXPECT_EQ (rock.count (note), 1u) << note;
    EXPECT_EQ (run.kits.at ("TR808EmulationKit - Kit 05").at (36), "808_Shaker");
    EXPECT_TRUE (run.kits.count ("GMRockKit - Kit 05"));
}

TEST (DrumLibraryNames, KitNamesAndTokens)
{
    const DrumLibraryImport library (juce::File ("/libraries/Lib"), PresetFolder (PresetManager::getPresetsFolder()));
    struct NameCase
    {
        const char* sample;
        const char* kit;
    };
    const NameCase kits[] = {
        { "/libraries/Lib/Rock/Kick/K1.wav", "Rock" },
        { "/libraries/Lib/Vintage-Set/a.wav", "Vintage" },
        { "/libraries/Lib/Big - Room - Set/a.wav", "Big - Room" },
        { "/libraries/Lib/Room Kicks/a.wav", "Lib" },
        { "/libraries/Lib/-Set/a.wav", "Lib" },
        { "/libraries/Lib/a.wav", "Lib" },
    };
    for (const auto& c : kits)
        EXPECT_EQ (library.drumKitNameFor (juce::File (c.sample)), c.kit) << c.sample;
    EXPECT_EQ (DrumLibraryImport (juce::File ("/"), PresetFolder (PresetManager::getPresetsFolder())).getLibraryName(), "Drums");

    struct TokenCase
    {
        const char* sample;
        const char* tokens;
    };
    const TokenCase tokens[] = {
        { "/l/Kick_Rock_01.wav", "rock 01" },
        { "/l/OpenHat-Vintage 3.WAV", "vintage 3" },
        { "/l/Snare (Brush) Ride.wav", "brush" },
        { "/l/BD_808_Dry.wav", "dry" },
        { "/l/Floor Tom Low.wav", "low" },
        { "/l/Kick.wav", "" },
    };
    for (const auto& c : tokens)
        EXPECT_EQ (DrumLibraryImport::drumNameTokens (juce::File (c.sample)).joinIntoString (" "), c.tokens) << c.sample;
}
