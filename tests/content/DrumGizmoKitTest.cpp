/*
 * Drives parseDrumGizmoKit and DrumGizmoKit::find over kits that the fixture writes into a
 * temporary folder. The test class keeps the kit under pack/kit, registers the basic audio formats
 * and holds the mapped and skipped counts that each parse fills in. The tests cover how
 * instruments get notes and which sample and audio file an instrument yields. They also cover how
 * a kit file is found, and they expect broken or out-of-bounds instruments, or an unreadable kit
 * file, to cost only their own zones.
 */
#include "content/DrumGizmoKit.h"
#include "content/DrumGizmoFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace drumgizmo_fixture;

namespace
{
    // Kits live two fixed folders below the temporary folder: classification reads the names of the two
    // folders above a sample, and the temporary folder's random name must not take part.
    class DrumGizmoKitTest : public ::testing::Test
    {
    protected:
        juce::File kitFolder() const { return temp.child ("pack/kit"); }
        juce::File kitFile() const { return kitFolder().getChildFile ("drumkit.xml"); }

        // Writes the instrument's audio file wherever it lies under the kit.
        void addSample (const juce::String& relativePath) const
        {
            copyRockKitSample ("Kick-Hard.wav", kitFolder().getChildFile (relativePath));
        }

        std::vector<SampleZone> parse()
        {
            return parseDrumGizmoKit (kitFile(), formats, mapped, skipped);
        }

        // Registers JUCE's basic formats so the copied WAV files can be read.
        DrumGizmoKitTest() { formats.registerBasicFormats(); }

        juce::AudioFormatManager formats;
        TempFolder temp;
        // Both counts start at -1, so a test can see that the parse wrote them.
        int mapped = -1, skipped = -1;
    };

    std::vector<int> notesOf (const std::vector<SampleZone>& zones)
    {
        std::vector<int> notes;
        for (const auto& zone : zones)
            notes.push_back (zone.rootNote);
        return notes;
    }
}

// Snare gives 38, and SnareTop is skipped because 38 is already taken. Tom1's name gives 47 even
// though its file is Snare/snare.xml, and its audio resolves against that file's folder, hence
// Snare/samples/snare.wav. Mystery has no note in its name, so its file name kick.xml gives 36.
// KDrum has no file, and Gong gets no note from either its name or its file.
TEST_F (DrumGizmoKitTest, InstrumentsMapToNotesAndTheFirstOfANoteWins)
{
    for (const auto* name : { "Snare", "SnareTop", "Tom1", "Whatever", "KDrum" })
        addSample (juce::String ("i/samples/") + name + ".wav");
    addSample ("Snare/samples/snare.wav");

    auto tom = simpleInstrument ("Tom1", "i");
    tom.file = "Snare/snare.xml"; // the name gives 47 and the file is not consulted
    tom.samples[0].audioFiles[0].file = "samples/snare.wav";
    auto byFile = simpleInstrument ("Whatever", "i");
    byFile.name = "Mystery";
    byFile.file = "i/kick.xml"; // no note in the name: the file name gives 36
    byFile.samples[0].audioFiles[0].file = "samples/Whatever.wav";
    auto noFile = simpleInstrument ("KDrum", "i");
    noFile.file = {};

    writeKit (kitFile(), { simpleInstrument ("Snare", "i"), simpleInstrument ("SnareTop", "i"), tom, byFile, noFile,
                           { "Gong", "i/gong.xml", {}, {} } });
    const auto zones = parse();

    EXPECT_EQ (notesOf (zones), (std::vector<int> { 38, 47, 36 }));
    EXPECT_EQ (mapped, 3);
    EXPECT_EQ (skipped, 3); // the second snare, the instrument without a file, the gong without a note
    ASSERT_EQ (zones.size(), 3u);
    EXPECT_EQ (zones[0].filePath, kitFolder().getChildFile ("i/samples/Snare.wav").getFullPathName());
    EXPECT_EQ (zones[1].filePath, kitFolder().getChildFile ("Snare/samples/snare.wav").getFullPathName());
    EXPECT_EQ (zones[2].name, "Mystery");
    for (const auto& zone : zones)
    {
        EXPECT_EQ (zone.loKey, zone.rootNote);
        EXPECT_EQ (zone.hiKey, zone.rootNote);
        EXPECT_EQ (zone.loVel, 1);
        EXPECT_EQ (zone.hiVel, 127);
        EXPECT_TRUE (zone.normalize);
        EXPECT_FALSE (zone.release);
    }
}

// The sample with the highest power wins, and within it the audio file on the kit's main channel.
// With no main channel, or one that none of its files uses, the first audio file is taken. An
// empty power loses to 0.7, and a tie keeps the earlier sample. The file channel appears one lower
// as sourceChannel: "2" gives 1 and "5" gives 4, while "0" gives 0.
TEST_F (DrumGizmoKitTest, TheLoudestSampleAndTheMainChannelChooseTheAudioFile)
{
    for (const auto* name : { "quiet", "loud", "ambl", "ambr", "kdrum", "first", "second" })
        addSample (juce::String ("k/") + name + ".wav");

    const Instrument mainChannel { "Kick", "k/kick.xml", "AmbR",
                                   { { "0.2", { { "AmbL", "quiet.wav", "1" } } },
                                     { "0.9", { { "AmbL", "ambl.wav", "1" }, { "AmbR", "ambr.wav", "2" }, { "KDrum", "kdrum.wav", "3" } } },
                                     { "0.5", { { "AmbR", "loud.wav", "2" } } } } };
    const Instrument noMainMap { "Snare", "k/snare.xml", {},
                                 { { "", { { "AmbL", "quiet.wav", "" } } },
                                   { "0.7", { { "AmbL", "ambl.wav", "5" }, { "AmbR", "ambr.wav", "2" } } } } };
    const Instrument equalPower { "Crash", "k/crash.xml", "Nowhere",
                                  { { "0.7", { { "AmbL", "first.wav", "0" } } },
                                    { "0.7", { { "AmbL", "second.wav", "" } } } } };
    writeKit (kitFile(), { mainChannel, noMainMap, equalPower });
    const auto zones = parse();

    ASSERT_EQ (zones.size(), 3u);
    struct Expected
    {
        const char* file;
        int sourceChannel;
    };
    const Expected expected[] = { { "k/ambr.wav", 1 }, { "k/ambl.wav", 4 }, { "k/first.wav", 0 } };
    for (size_t i = 0; i < zones.size(); ++i)
    {
        EXPECT_EQ (zones[i].filePath, kitFolder().getChildFile (expected[i].file).getFullPathName()) << i;
        EXPECT_EQ (zones[i].sourceChannel, expected[i].sourceChannel) << i;
    }
}

// find goes by the root element: Hydrogen's own drumkit.xml and a_notes.xml, which holds drumkit
// one level down, are both passed over. A folder that does not exist gives nothing.
TEST_F (DrumGizmoKitTest, OnlyARootNamedDrumkitMakesAKitFile)
{
    const auto hydrogenKit = juce::File ("/usr/share/hydrogen/data/drumkits/GMRockKit/drumkit.xml");
    temp.child ("hydrogen").createDirectory();
    hydrogenKit.copyFileTo (temp.child ("hydrogen/drumkit.xml"));
    EXPECT_FALSE (DrumGizmoKit::find (temp.child ("hydrogen")));

    temp.child ("dg/a_notes.xml").create();
    temp.child ("dg/a_notes.xml").replaceWithText ("<notes><drumkit/></notes>");
    temp.child ("dg/b/kit.xml").create();
    temp.child ("dg/b/kit.xml").replaceWithText ("<?xml version=\"1.0\"?>\n<drumkit name=\"x\"><instruments/></drumkit>");
    temp.child ("dg/c.xml").replaceWithText ("<drumkit/>");
    const auto found = DrumGizmoKit::find (temp.child ("dg"));
    ASSERT_TRUE (found);
    EXPECT_EQ (*found, temp.child ("dg/b/kit.xml")); // the first in path order whose root is drumkit

    EXPECT_FALSE (DrumGizmoKit::find (temp.child ("nothing here")));
}

// Each case puts a Snare beside a working Kick in its own pack/caseN folder, so no case sees
// another's files. pack/outside is a sibling of every case folder, so the "../" paths from the kit
// or from s/ reach it. Every case must keep the Kick, map one instrument and skip the Snare.
TEST_F (DrumGizmoKitTest, HostileKitsLoseOnlyTheirHostileParts)
{
    const auto outside = temp.child ("pack/outside");
    copyRockKitSample ("Snare-Hard.wav", outside.getChildFile ("snare.wav"));
    juce::XmlElement outsideInstrument ("instrument");
    outsideInstrument.createNewChildElement ("samples")->createNewChildElement ("sample")
        ->createNewChildElement ("audiofile")->setAttribute ("file", "snare.wav");
    outsideInstrument.writeTo (outside.getChildFile ("snare.xml"));

    struct HostileCase
    {
        const char* what;
        std::function<Instrument (const juce::File& kit)> snare; // set up files under the kit, give the instrument
    };

    // Makes a case whose Snare instrument file is written by writeKit, with its only audio file
    // pointing at the given path.
    const auto withAudio = [] (const juce::String& audioPath)
    {
        return [audioPath] (const juce::File&)
        {
            auto snare = simpleInstrument ("Snare", "s");
            snare.samples[0].audioFiles[0].file = audioPath;
            return snare;
        };
    };

    const HostileCase cases[] = {
        { "instrument file climbing out", [] (const juce::File&) { return Instrument { "Snare", "../outside/snare.xml", {}, {} }; } },
        { "absolute instrument file", [outside] (const juce::File&)
          { return Instrument { "Snare", outside.getChildFile ("snare.xml").getFullPathName(), {}, {} }; } },
        { "audio climbing out", withAudio ("../../outside/snare.wav") },
        { "absolute audio", withAudio (outside.getChildFile ("snare.wav").getFullPathName()) },
        { "audio under home", withAudio ("~/snare.wav") },
        { "audio of another system", withAudio ("C:\\kits\\snare.wav") },
        { "missing audio", withAudio ("samples/missing.wav") },
        { "audio that is text", [withAudio] (const juce::File& kit)
          {
              // A file with a .wav name that holds text, which no registered format can read.
              kit.getChildFile ("s/samples/snare.wav").create();
              kit.getChildFile ("s/samples/snare.wav").replaceWithText ("not a sound");
              return withAudio ("samples/snare.wav") (kit);
          } },
        { "audio through a link out", [withAudio, outside] (const juce::File& kit)
          {
              kit.getChildFile ("s").createDirectory();
              // A link inside the kit whose target is pack/outside, so the path looks local but
              // resolves outside the kit.
              outside.createSymbolicLink (kit.getChildFile ("s/linked"), true);
              return withAudio ("linked/snare.wav") (kit);
          } },
        { "audio is a FIFO", [withAudio] (const juce::File& kit)
          {
              // mkfifo needs the folder to exist. Opening a FIFO for reading waits for a writer,
              // so this test hangs unless the parse avoids reading it.
              kit.getChildFile ("s/samples").createDirectory();
              ::mkfifo (kit.getChildFile ("s/samples/fifo.wav").getFullPathName().toRawUTF8(), 0600);
              return withAudio ("samples/fifo.wav") (kit);
          } },
        { "instrument file is a FIFO", [] (const juce::File& kit)
          {
              // Because the FIFO's path exists, writeKit leaves it in place instead of writing an
              // instrument file there.
              kit.getChildFile ("s").createDirectory();
              ::mkfifo (kit.getChildFile ("s/snare.xml").getFullPathName().toRawUTF8(), 0600);
              return Instrument { "Snare", "s/snare.xml", {}, {} };
          } },
        { "instrument file is the kit file", [] (const juce::File&) { return Instrument { "Snare", "drumkit.xml", {}, {} }; } },
        { "instrument file of 50 MB", [] (const juce::File& kit)
          {
              const auto huge = kit.getChildFile ("s/snare.xml");
              huge.create();
              // truncate extends the empty file to 50 MB of zero bytes, and the instrument must be
              // skipped at that size.
              EXPECT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), 50 * 1024 * 1024), 0);
              return Instrument { "Snare", "s/snare.xml", {}, {} };
          } },
        { "instrument file expanding entities", [] (const juce::File& kit)
          {
              // Ten entity levels, a to j, each made of 16 references to the level before, so
              // expanding &j; would give 16^10 "a"s, about 1.1e12 characters.
              juce::String bomb ("<?xml version=\"1.0\"?>\n<!DOCTYPE instrument [\n<!ENTITY a \"aaaaaaaaaaaaaaaa\">\n");
              for (char level = 'b'; level <= 'j'; ++level)
                  bomb << "<!ENTITY " << level << " \"" << juce::String::repeatedString (juce::String ("&") + (char) (level - 1) + ";", 16) << "\">\n";
              bomb << "]>\n<instrument><samples><sample><audiofile file=\"&j;\"/></sample></samples></instrument>";
              kit.getChildFile ("s/snare.xml").create();
              kit.getChildFile ("s/snare.xml").replaceWithText (bomb);
              return Instrument { "Snare", "s/snare.xml", {}, {} };
          } },
        { "instrument file nesting deep", [] (const juce::File& kit)
          {
              // 100000 nested elements, a depth the parse must get through while still skipping
              // only the Snare.
              const auto deep = juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000);
              kit.getChildFile ("s/snare.xml").create();
              kit.getChildFile ("s/snare.xml").replaceWithText ("<instrument>" + deep + "</instrument>");
              return Instrument { "Snare", "s/snare.xml", {}, {} };
          } },
        { "instrument file not XML", [] (const juce::File& kit)
          {
              kit.getChildFile ("s/snare.xml").create();
              kit.getChildFile ("s/snare.xml").replaceWithText ("<instrument><samples><sample");
              return Instrument { "Snare", "s/snare.xml", {}, {} };
          } },
    };

    int caseNumber = 0;
    for (const auto& c : cases)
    {
        // Counting from 1 gives each case a fresh folder.
        const auto kit = temp.child ("pack/case" + juce::String (++caseNumber));
        copyRockKitSample ("Kick-Hard.wav", kit.getChildFile ("k/samples/Kick.wav"));
        writeKit (kit.getChildFile ("drumkit.xml"), { simpleInstrument ("Kick", "k"), c.snare (kit) });

        // mapped and skipped are fixture members that each parse overwrites, so every check sees
        // only this case's counts.
        const auto zones = parseDrumGizmoKit (kit.getChildFile ("drumkit.xml"), formats, mapped, skipped);
        EXPECT_EQ (notesOf (zones), std::vector<int> { 36 }) << c.what;
        EXPECT_EQ (mapped, 1) << c.what;
        EXPECT_EQ (skipped, 1) << c.what;
    }
}

// A missing, cut-short, instrument-less, FIFO or 50 MB kit file must give no zones and leave both
// counts at zero, not at -1.
TEST_F (DrumGizmoKitTest, UnreadableKitFilesGiveNoZones)
{
    const auto check = [this] (const char* what)
    {
        EXPECT_TRUE (parse().empty()) << what;
        EXPECT_EQ (mapped, 0) << what;
        EXPECT_EQ (skipped, 0) << what;
    };

    check ("missing");
    kitFolder().createDirectory();
    kitFile().replaceWithText ("<drumkit><instruments><instrument name=\"Kick\" file=\"k.xml\">");
    check ("cut short");
    kitFile().replaceWithText ("<drumkit><channels/></drumkit>");
    check ("no instruments");
    // mkfifo fails on a path that already exists, so the text file is removed first.
    kitFile().deleteFile();
    ::mkfifo (kitFile().getFullPathName().toRawUTF8(), 0600);
    check ("a FIFO");
    // The FIFO is removed so that replaceWithText makes a regular file.
    kitFile().deleteFile();
    kitFile().replaceWithText ("<drumkit><instruments><instrument name=\"Kick\" file=\"k.xml\"/></instruments></drumkit>");
    // The valid kit is padded to 50 MB with zero bytes, so only its size can make it fail.
    ASSERT_EQ (::truncate (kitFile().getFullPathName().toRawUTF8(), 50 * 1024 * 1024), 0);
    check ("50 MB");
}

// Instruments naming one file each pick their own channel from it; a kit naming itself gives no zone,
// even when it holds samples as an instrument file would.
TEST_F (DrumGizmoKitTest, OneInstrumentFileServesEveryInstrumentThatNamesIt)
{
    for (const auto* name : { "ambl", "ambr" })
        addSample (juce::String ("k/") + name + ".wav");
    // Only Kick's samples reach shared.xml, because writeKit writes the file for the first
    // instrument and finds it already present for Snare and Tom1. Kick's main channel AmbR picks
    // ambr.wav, Snare's AmbL picks ambl.wav, and Tom1, with no main channel, takes the first file,
    // ambl.wav.
    const Instrument kick { "Kick", "k/shared.xml", "AmbR", { { "1", { { "AmbL", "ambl.wav", "1" }, { "AmbR", "ambr.wav", "2" } } } } };
    const Instrument snare { "Snare", "k/shared.xml", "AmbL", {} };
    const Instrument tom { "Tom1", "k/shared.xml", {}, {} };
    // Crash names the kit file, so writeKit first writes it as an instrument file and then
    // overwrites it with the kit.
    const Instrument itself { "Crash", "drumkit.xml", {}, {} };
    writeKit (kitFile(), { kick, itself, snare, tom });
    auto kitWithSamples = juce::parseXML (kitFile());
    ASSERT_NE (kitWithSamples, nullptr);
    // Samples appended to the kit file make it look like an instrument file, and Crash must still
    // get no zone.
    kitWithSamples->addChildElement (juce::parseXML ("<samples><sample><audiofile file=\"k/ambl.wav\"/></sample></samples>").release());
    ASSERT_TRUE (kitWithSamples->writeTo (kitFile()));

    const auto zones = parse();
    EXPECT_EQ (notesOf (zones), (std::vector<int> { 36, 38, 47 }));
    ASSERT_EQ (zones.size(), 3u);
    const char* expected[] = { "k/ambr.wav", "k/ambl.wav", "k/ambl.wav" };
    for (size_t i = 0; i < zones.size(); ++i)
        EXPECT_EQ (zones[i].filePath, kitFolder().getChildFile (expected[i]).getFullPathName()) << i;
    // Only Crash is skipped; the three instruments sharing shared.xml each map.
    EXPECT_EQ (skipped, 1);
}
