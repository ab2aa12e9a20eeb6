/*
 * Checks how ZoneXml writes sample zones as ZONE elements inside a SAMPLER_ZONES list and reads
 * them back. Optional attributes appear only when a zone differs from its defaults, and values
 * survive a round trip. Hostile values are clamped into range, and the number of zones read is
 * capped at maxZones. largestZoneList chooses among several lists in one root, and
 * zoneNameFromPath is compared with the framework's own file-name rules. HarmonicsXml is checked
 * for its four-decimal writing and its tolerant reading of a harmonics list.
 */
#include "engine/processor/HarmonicsXml.h"
#include "engine/processor/ZoneXml.h"

#include <gtest/gtest.h>

namespace
{
    // Names are collected in element order, so comparing arrays checks the written order as well
    // as the set.
    juce::StringArray attributeNames (const juce::XmlElement& element)
    {
        juce::StringArray names;
        for (int i = 0; i < element.getNumAttributes(); ++i)
            names.add (element.getAttributeName (i));
        return names;
    }

    const juce::XmlElement& writtenZone (const SampleZone& zone)
    {
        // One root is reused across calls. Clearing it first matters because each writeZones call
        // adds another list, and getChildByName would otherwise return the oldest one. The
        // returned reference is valid only until the next call.
        static juce::XmlElement root ("Parameters");
        root.deleteAllChildElements();
        ZoneXml::writeZones (root, { zone });
        return *root.getChildByName ("SAMPLER_ZONES")->getChildElement (0);
    }
}

TEST (ZoneXmlTest, WritesOptionalAttributesOnlyWhenTheyMatter)
{
    struct Case
    {
        const char* what;
        // Edits a default zone; an empty change leaves only the attributes written for every zone.
        std::function<void (SampleZone&)> change;
        // Attributes expected after the six always written, in the order they must appear.
        juce::StringArray extraAttributes;
    };
    const Case cases[] {
        { "defaults", [] (SampleZone&) {}, {} },
        { "no normalise, round robin", [] (SampleZone& z) { z.normalize = false; z.seqLen = 3; z.seqPos = 2; },
          { "normalize", "seqLen", "seqPos" } },
        { "one cross-fade edge", [] (SampleZone& z) { z.xfoutHi = 100; }, { "xfinLo", "xfinHi", "xfoutLo", "xfoutHi" } },
        { "loop", [] (SampleZone& z) { z.loopMode = 2; }, { "loopMode", "loopStart", "loopEnd" } },
        { "release, gain, pan, tune, offset, channel",
          [] (SampleZone& z) { z.release = true; z.gain = 0.5f; z.pan = -0.25f; z.tune = -7; z.offset = 10; z.sourceChannel = 0; },
          { "release", "gain", "pan", "tune", "offset", "sourceChannel" } },
    };

    for (const auto& c : cases)
    {
        SampleZone zone;
        zone.filePath = "/samples/piano C4.wav";
        c.change (zone);
        // These six are written for every zone, even when they hold default values.
        juce::StringArray expected { "filePath", "rootNote", "loKey", "hiKey", "loVel", "hiVel" };
        expected.addArray (c.extraAttributes);
        EXPECT_EQ (attributeNames (writtenZone (zone)), expected) << c.what;
    }
}

TEST (ZoneXmlTest, ReadsBackWhatItWroteWithNumbersIntact)
{
    SampleZone zone;
    // No name attribute is written, so reading derives "snare hard" from this path without its
    // folder and extension.
    zone.filePath = "/samples/Kit/snare hard.flac";
    zone.rootNote = 38;
    zone.loKey = 36;
    zone.hiKey = 40;
    zone.loVel = 64;
    zone.gain = 0.7f;
    zone.pan = 0.3f;
    zone.seqLen = 4;
    zone.seqPos = 3;
    zone.loopMode = 1;
    zone.loopStart = 100;
    zone.loopEnd = 2000;
    zone.xfinLo = 10;
    // Channel 1 differs from the default of -1 that the defaults test shows.
    zone.sourceChannel = 1;

    juce::XmlElement root ("Parameters");
    ZoneXml::writeZones (root, { zone });
    const auto read = ZoneXml::readZones (root.getChildByName ("SAMPLER_ZONES"));
    ASSERT_EQ (read.size(), 1u);
    const auto& back = read[0];
    EXPECT_EQ (back.name, "snare hard");
    EXPECT_EQ (back.rootNote, 38);
    EXPECT_EQ (back.loKey, 36);
    EXPECT_EQ (back.hiKey, 40);
    EXPECT_EQ (back.loVel, 64);
    EXPECT_FLOAT_EQ (back.gain, 0.7f);
    EXPECT_FLOAT_EQ (back.pan, 0.3f);
    EXPECT_EQ (back.seqLen, 4);
    EXPECT_EQ (back.seqPos, 3);
    EXPECT_EQ (back.loopMode, 1);
    EXPECT_EQ (back.loopEnd, 2000);
    EXPECT_EQ (back.xfinLo, 10);
    EXPECT_EQ (back.sourceChannel, 1);
}

TEST (ZoneXmlTest, ClampsHostileZonesAndCapsTheirNumber)
{
    // Every value is out of range or non-finite; OTHER is not a ZONE and must be skipped.
    auto list = juce::parseXML ("<SAMPLER_ZONES><ZONE filePath='x' loKey='-5' hiKey='2147483647' loVel='0' "
                                "hiVel='999' rootNote='300' gain='nan' pan='inf' seqLen='0' seqPos='9' "
                                "loopMode='7' loopStart='-3' offset='-1' tune='99999' xfinHi='500' "
                                "sourceChannel='-20'/><OTHER/></SAMPLER_ZONES>");
    ASSERT_NE (list, nullptr);
    const auto zones = ZoneXml::readZones (list.get());
    ASSERT_EQ (zones.size(), 1u);
    const auto& z = zones[0];
    // -5 rises to 0 and 2147483647 falls to 127, so keys and velocities stay within 0..127.
    EXPECT_EQ (z.loKey, 0);
    EXPECT_EQ (z.hiKey, 127);
    EXPECT_EQ (z.loVel, 0);
    EXPECT_EQ (z.hiVel, 127);
    // A root note of 300 clamps to 127.
    EXPECT_EQ (z.rootNote, 127);
    EXPECT_TRUE (std::isfinite (z.gain));
    EXPECT_TRUE (std::isfinite (z.pan) && std::abs (z.pan) <= 1.0f);
    // seqLen 0 rises to 1, while loopMode 7 falls back to 0 rather than to its highest mode.
    EXPECT_EQ (z.seqLen, 1);
    EXPECT_EQ (z.loopMode, 0);
    EXPECT_EQ (z.loopStart, 0);
    EXPECT_EQ (z.offset, 0);
    // xfinHi 500 clamps to 127, and sourceChannel -20 becomes -1, the value an absent channel
    // reads as.
    EXPECT_EQ (z.xfinHi, 127);
    EXPECT_EQ (z.sourceChannel, -1);

    juce::XmlElement many ("SAMPLER_ZONES");
    // Ten more zones than the cap; the reader keeps exactly maxZones of them.
    for (int i = 0; i < ZoneXml::maxZones + 10; ++i)
        many.createNewChildElement ("ZONE");
    EXPECT_EQ ((int) ZoneXml::readZones (&many).size(), ZoneXml::maxZones);
}

TEST (ZoneXmlTest, PresetsUseTheLargestZoneList)
{
    juce::XmlElement root ("Parameters");
    // Two separate lists, of 3 and 5 default zones, in one root.
    ZoneXml::writeZones (root, std::vector<SampleZone> (3));
    ZoneXml::writeZones (root, std::vector<SampleZone> (5));
    EXPECT_EQ (ZoneXml::readZones (ZoneXml::largestZoneList (root)).size(), 5u);
    // A root with no zone list gives null.
    EXPECT_EQ (ZoneXml::largestZoneList (juce::XmlElement ("Parameters")), nullptr);
}

TEST (ZoneNameTest, FollowsTheFileRulesOfTheZoneList)
{
    // For these paths the result must equal getFileNameWithoutExtension, covering a dotted folder,
    // a hidden file, several dots, a backslash inside a name and a trailing dot.
    for (const auto* path : { "/home/me/kits/snare.wav", "/home/me/kits.v2/hat", "/home/me/.hidden", "/samples/a.b.c.flac",
                              "/samples/back\\slash.wav", "/samples/trailing." })
        EXPECT_EQ (zoneNameFromPath (path), juce::File (path).getFileNameWithoutExtension()) << path;

    // Paths written on another system keep whatever the folder separator here does not split.
    EXPECT_EQ (zoneNameFromPath ("C:\\Samples\\Piano C4.wav"), "C:\\Samples\\Piano C4");
    // The forward slash splits here, so only "snare" remains.
    EXPECT_EQ (zoneNameFromPath ("D:/kits/snare.wav"), "snare");
    // A bare name with no extension stays as it is.
    EXPECT_EQ (zoneNameFromPath ("Kick"), "Kick");
}

TEST (ZoneXmlTest, AbsentAttributesReadAsTheZoneDefaults)
{
    // The first zone has only a path; the second sets each optional attribute, with release given
    // as 2.
    auto list = juce::parseXML ("<SAMPLER_ZONES><ZONE filePath='/s/a.wav'/><ZONE filePath='/s/b.wav' sourceChannel='0' "
                                "normalize='0' release='2' gain='0.25' pan='-0.5'/></SAMPLER_ZONES>");
    const auto zones = ZoneXml::readZones (list.get());
    ASSERT_EQ (zones.size(), 2u);
    const SampleZone defaults;
    EXPECT_EQ (zones[0].rootNote, defaults.rootNote);
    // Absent keys read as the full range 0..127, and an absent low velocity reads as 1.
    EXPECT_EQ (zones[0].loKey, 0);
    EXPECT_EQ (zones[0].hiKey, 127);
    EXPECT_EQ (zones[0].loVel, 1);
    EXPECT_TRUE (zones[0].normalize);
    EXPECT_FALSE (zones[0].release);
    EXPECT_EQ (zones[0].gain, 1.0f);
    EXPECT_EQ (zones[0].seqLen, 1);
    EXPECT_EQ (zones[0].sourceChannel, -1);

    EXPECT_EQ (zones[1].sourceChannel, 0);
    EXPECT_FALSE (zones[1].normalize);
    // Any nonzero release, here 2, reads as true.
    EXPECT_TRUE (zones[1].release);
    EXPECT_EQ (zones[1].gain, 0.25f);
    EXPECT_EQ (zones[1].pan, -0.5f);
}

TEST (HarmonicsXmlTest, WritesFourDecimalsAndSkipsEmptyTokens)
{
    juce::XmlElement root ("Parameters");
    // An empty set writes no RESYNTH element at all.
    HarmonicsXml::writeHarmonics (root, {});
    EXPECT_EQ (root.getChildByName ("RESYNTH"), nullptr);

    HarmonicsXml::writeHarmonics (root, { 1.0f, 0.5f, 0.333333f });
    // 0.333333 is rounded to four decimals and written as 0.3333.
    EXPECT_EQ (root.getChildByName ("RESYNTH")->getStringAttribute ("harmonics"), "1.0000,0.5000,0.3333");

    auto parsed = juce::parseXML ("<P><RESYNTH harmonics='1, ,0.5,'/></P>");
    // Empty and blank tokens between commas are dropped, not read as zeros.
    EXPECT_EQ (HarmonicsXml::readHarmonics (parsed.get()), (std::vector<float> { 1.0f, 0.5f }));

    // Non-finite and non-numeric tokens read as 0; finite ones, even out of 0..1, as written, since
    // the bank scales the set to its largest amplitude.
    auto hostile = juce::parseXML ("<P><RESYNTH harmonics='nan,abc,1e39,-inf,2.5,-4," + juce::String::repeatedString ("0.1,", 500) + "'/></P>");
    const auto harmonics = HarmonicsXml::readHarmonics (hostile.get());
    // The list is cut to exactly maxHarmonics entries.
    ASSERT_EQ ((int) harmonics.size(), HarmonicsXml::maxHarmonics);
    EXPECT_EQ (std::vector<float> (harmonics.begin(), harmonics.begin() + 7),
               (std::vector<float> { 0.0f, 0.0f, 0.0f, 0.0f, 2.5f, -4.0f, 0.1f }));
}
