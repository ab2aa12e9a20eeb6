/*
 * Exercises the preset library: saving, loading, listing, stepping, renaming, deleting and
 * favourite marks, all against real files in a temporary presets folder. The fixture builds a
 * PresetManager over a PresetTestProcessor's parameters. Its write hook adds one zones element to
 * every save, and its read hook keeps a copy of whatever root a load hands it. Most tests write
 * files with the manager or directly, then check the manager's results against the bytes on disk.
 * The last three tests drive whole AmbrelProcessor instances to check a preset and the plugin
 * state moving from one instance to another.
 */
#include "engine/processor/AmbrelProcessor.h"
#include "engine/processor/ZoneXml.h"
#include "presets/PresetManager.h"
#include "presets/PresetNames.h"
#include "presets/PresetTestProcessor.h"

#include "support/Parameters.h"
#include "support/PresetFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace
{
    // Tag of the element the fixture's write hook adds; tests look it up after a save and after a
    // load.
    constexpr const char* zonesTag = "SAMPLER_ZONES";
    // Only used to plant a stale element in a restored state, which a save must not carry into the
    // file.
    constexpr const char* harmonicsTag = "RESYNTH";

    // Two levels above the presets folder. Tests place decoys and outside files here, and the
    // hostile-name snapshot covers everything below it.
    juce::File dataHome() { return PresetManager::getPresetsFolder().getParentDirectory().getParentDirectory(); }

    // Every test starts from an empty presets folder inside the temporary data home.
    class PresetManagerTest : public ::testing::Test
    {
    protected:
        // Deletes the presets folder only after asserting it lies inside the temporary directory;
        // a failed ASSERT returns from SetUp before the recursive delete runs.
        void SetUp() override
        {
            const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
            ASSERT_TRUE (folder.isAChildOf (temp)) << "presets folder outside the test's temporary data home";
            folder.deleteRecursively();
            // Built after the delete, so the first test can check that constructing a manager
            // recreates the folder.
            manager = std::make_unique<PresetManager> (processor.parameters);
            // Always adds exactly one zones element, even when zonesToWrite is 0, which is why the
            // pinned text format contains an empty SAMPLER_ZONES. With zonesToWrite = 3 the
            // children carry rootNote 60, 61 and 62.
            manager->onWriteExtras = [this] (juce::XmlElement& root) {
                auto* zones = root.createNewChildElement (zonesTag);
                for (int i = 0; i < zonesToWrite; ++i)
                    zones->createNewChildElement ("ZONE")->setAttribute ("rootNote", 60 + i);
            };
            // Deep-copies the root so assertions can inspect it after loadPreset returns; a null
            // root clears the copy. The counter lets a test prove a failed load never reached the
            // hook.
            manager->onReadExtras = [this] (const juce::XmlElement* root) {
                extrasRead = root != nullptr ? std::make_unique<juce::XmlElement> (*root) : nullptr;
                ++extrasReadCount;
            };
        }

        // Always the lower-case extension; tests about ".XML" files name them through folder
        // directly.
        juce::File fileOf (const juce::String& name) const { return folder.getChildFile (name + ".xml"); }

        std::unique_ptr<juce::XmlElement> xmlOf (const juce::String& name) const
        {
            return juce::parseXML (fileOf (name).loadFileAsString());
        }

        // Lists files and subfolders directly inside the folder, skipping what isFolderBookkeeping
        // matches, so tests can compare exact on-disk file names.
        juce::StringArray fileNames() const
        {
            juce::StringArray result;
            for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                if (! testing_support::isFolderBookkeeping (file))
                    result.add (file.getFileName());
            return result;
        }

        // Raw bytes, for checks that a rewrite left a file byte for byte as it was.
        juce::MemoryBlock bytesOf (const juce::String& name) const
        {
            juce::MemoryBlock bytes;
            fileOf (name).loadFileAsData (bytes);
            return bytes;
        }

        // Writes straight to disk, bypassing the manager, to plant files the manager did not
        // create.
        void writePreset (const juce::String& name, const juce::String& text) const
        {
            ASSERT_TRUE (fileOf (name).replaceWithText (text));
        }

        // A minimal preset with three parameters. rootAttributes is pasted right after the tag
        // name, so it must begin with a space, as in " veskFavorite=\"1\"".
        static juce::String presetText (const juce::String& rootAttributes, const juce::String& mode,
                                        const juce::String& gain = "0.5")
        {
            return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Parameters" + rootAttributes
                   + "><PARAM id=\"MODE\" value=\"" + mode + "\"/><PARAM id=\"GAIN\" value=\"" + gain
                   + "\"/><PARAM id=\"GATE_ON\" value=\"0.0\"/></Parameters>\r\n";
        }

        // Sets only MODE before saving, so presets of different modes can be made quickly.
        void savePresetOfMode (const juce::String& name, int mode)
        {
            processor.set ("MODE", (float) mode);
            ASSERT_TRUE (manager->savePreset (name));
        }

        // Initialised from the static getter; SetUp relies on it being set before it checks and
        // deletes the folder.
        juce::File folder = PresetManager::getPresetsFolder();
        PresetTestProcessor processor;
        std::unique_ptr<PresetManager> manager;
        int zonesToWrite = 0;
        std::unique_ptr<juce::XmlElement> extrasRead;
        int extrasReadCount = 0;
    };

    // Decodes each literal as UTF-8 so expectations compare equal to names read from disk.
    juce::StringArray names (std::initializer_list<const char*> list)
    {
        juce::StringArray result;
        for (const auto* name : list)
            result.add (juce::CharPointer_UTF8 (name));
        return result;
    }
}

TEST_F (PresetManagerTest, CreatesItsFolderAndStartsAtInit)
{
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (manager->currentPresetName, "Init");
    EXPECT_TRUE (manager->getPresetNames().isEmpty());
}

// Restored state holds two zones elements, two harmonics elements and two metadata attributes,
// none of which may reach the file.
TEST_F (PresetManagerTest, SaveWritesTheTreeWithExactlyTheCurrentExtras)
{
    // A restored host state carries extras and metadata of its own; the file holds only the
    // extras current at the save and no metadata the save did not set.
    juce::XmlElement restored (*processor.parameters.copyState().createXml());
    restored.setAttribute ("veskFavorite", 1);
    restored.setAttribute ("veskCurrentPreset", "Old");
    for (int i = 0; i < 2; ++i)
    {
        restored.createNewChildElement (zonesTag)->createNewChildElement ("ZONE");
        restored.createNewChildElement (harmonicsTag)->setAttribute ("harmonics", "1.0000");
    }
    processor.parameters.replaceState (juce::ValueTree::fromXml (restored));
    zonesToWrite = 3;
    processor.set ("GAIN", 0.25f);

    ASSERT_TRUE (manager->savePreset ("Lead - Aurora 01"));

    EXPECT_EQ (manager->currentPresetName, "Lead - Aurora 01");
    EXPECT_EQ (manager->getPresetNames(), names ({ "Lead - Aurora 01" }));
    const auto root = xmlOf ("Lead - Aurora 01");
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "Parameters");
    // Three PARAM children plus the single zones element the hook writes; any restored zones or
    // harmonics element left over would raise this count.
    EXPECT_EQ (root->getNumChildElements(), 3 + 1);
    int params = 0;
    for (const auto* param : root->getChildWithTagNameIterator ("PARAM"))
        params += param->hasAttribute ("id") && param->hasAttribute ("value") ? 1 : 0;
    EXPECT_EQ (params, 3);
    ASSERT_NE (root->getChildByName (zonesTag), nullptr);
    // Three children, the hook's count, not the one child of the first restored zones element.
    EXPECT_EQ (root->getChildByName (zonesTag)->getNumChildElements(), 3);
    EXPECT_EQ (root->getChildByName (harmonicsTag), nullptr);
    EXPECT_FALSE (root->hasAttribute ("veskFavorite"));
    EXPECT_FALSE (manager->isPresetFavourite ("Lead - Aurora 01"));
}

// The expected literal pins the exact bytes: a blank line after the declaration, and continued
// attributes indented twelve spaces to sit under the first one, the width of "<Parameters ".
TEST_F (PresetManagerTest, WritesTheSharedTextFormat)
{
    // Declaration, attributes wrapped once a line passes 60 columns, CR LF everywhere. The state
    // carries a root attribute of a restored host state; the metadata follows it.
    processor.parameters.state.setProperty ("veskCurrentPreset", "A Preset Name Long Enough To Wrap", nullptr);
    processor.set ("MODE", 2.0f);
    processor.set ("GAIN", 0.25f);
    // The arguments are name, distributable and source; false is written as veskDistributable="0",
    // and the state's existing attribute comes before the stamped metadata.
    ASSERT_TRUE (manager->saveProtectedPreset ("Kit", false, "Downloaded Library Number Seven"));

    const juce::String expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<Parameters veskCurrentPreset=\"A Preset Name Long Enough To Wrap\" veskProtected=\"1\"\r\n"
        "            veskDistributable=\"0\" veskSource=\"Downloaded Library Number Seven\">\r\n"
        "  <PARAM id=\"GAIN\" value=\"0.25\"/>\r\n"
        "  <PARAM id=\"GATE_ON\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"MODE\" value=\"2.0\"/>\r\n"
        "  <SAMPLER_ZONES/>\r\n"
        "</Parameters>\r\n";
    EXPECT_EQ (bytesOf ("Kit").toString(), expected);
}

TEST_F (PresetManagerTest, ProtectedSaveStampsItsMetadataOnceAndResets)
{
    ASSERT_TRUE (manager->saveProtectedPreset ("Piano - Grand", false, "Salamander"));
    // Distributable with an empty source: the next checks expect neither attribute to be written,
    // only veskProtected.
    ASSERT_TRUE (manager->saveProtectedPreset ("Piano - Open", true, {}));
    ASSERT_TRUE (manager->savePreset ("Mine"));

    const auto grand = manager->getPresetInfo ("Piano - Grand");
    EXPECT_TRUE (grand.isProtected);
    EXPECT_FALSE (grand.distributable);
    EXPECT_EQ (grand.source, "Salamander");

    const auto open = xmlOf ("Piano - Open");
    EXPECT_EQ (open->getStringAttribute ("veskProtected"), "1");
    EXPECT_FALSE (open->hasAttribute ("veskDistributable"));
    EXPECT_FALSE (open->hasAttribute ("veskSource"));

    // A plain save that follows the protected ones must carry none of their metadata.
    const auto mine = xmlOf ("Mine");
    for (const auto* attribute : { "veskGenerated", "veskProtected", "veskDistributable", "veskSource", "veskFavorite" })
        EXPECT_FALSE (mine->hasAttribute (attribute)) << attribute;
    // With no veskDistributable attribute, a plain preset reads as distributable.
    EXPECT_TRUE (manager->isPresetDistributable ("Mine"));
}

TEST_F (PresetManagerTest, SavingALoadedPresetCarriesNoMetadataFromItsFile)
{
    // Planted directly with generated, favourite and protected marks, so the copy shows whether
    // save reads any of them back from the loaded file.
    writePreset ("Generated", presetText (" veskGenerated=\"1\" veskFavorite=\"1\" veskProtected=\"1\"", "0"));
    manager->loadPreset ("Generated");
    ASSERT_EQ (manager->currentPresetName, "Generated");

    ASSERT_TRUE (manager->savePreset ("My Copy"));

    const auto copy = xmlOf ("My Copy");
    for (const auto* attribute : { "veskGenerated", "veskProtected", "veskFavorite" })
        EXPECT_FALSE (copy->hasAttribute (attribute)) << attribute;
    const auto info = manager->getPresetInfo ("My Copy");
    EXPECT_FALSE (info.favourite);
    EXPECT_FALSE (info.isProtected);
}

// Saves one parameter set, scrambles it, then loads it, so every restored value proves the load
// rather than leftover state.
TEST_F (PresetManagerTest, LoadRestoresParametersAndHandsTheWholeFileToTheExtras)
{
    zonesToWrite = 2;
    processor.set ("MODE", 1.0f);
    processor.set ("GAIN", 0.75f);
    processor.set ("GATE_ON", 1.0f);
    ASSERT_TRUE (manager->savePreset ("Keys - Soft"));

    processor.set ("MODE", 0.0f);
    processor.set ("GAIN", 0.1f);
    processor.set ("GATE_ON", 0.0f);
    // Reset so the name check after the load proves the load set it.
    manager->currentPresetName = "Init";
    manager->loadPreset ("Keys - Soft");

    EXPECT_EQ (manager->currentPresetName, "Keys - Soft");
    EXPECT_FLOAT_EQ (processor.get ("MODE"), 1.0f);
    EXPECT_FLOAT_EQ (processor.get ("GAIN"), 0.75f);
    EXPECT_FLOAT_EQ (processor.get ("GATE_ON"), 1.0f);
    ASSERT_EQ (extrasReadCount, 1);
    ASSERT_NE (extrasRead, nullptr);
    ASSERT_NE (extrasRead->getChildByName (zonesTag), nullptr);
    EXPECT_EQ (extrasRead->getChildByName (zonesTag)->getNumChildElements(), 2);
    // Extras go only to the read hook and are never merged into the parameter tree.
    EXPECT_FALSE (processor.parameters.state.getChildWithName (zonesTag).isValid());
}

TEST_F (PresetManagerTest, LoadClampsOrIgnoresUntrustedValues)
{
    processor.set ("GAIN", 0.3f);
    processor.set ("GATE_ON", 1.0f);
    // MODE above its range, a NaN gain, an overflowing GATE_ON and an id the processor does not
    // have.
    writePreset ("Hostile", "<Parameters><PARAM id=\"MODE\" value=\"7\"/><PARAM id=\"GAIN\" value=\"nan\"/>"
                            "<PARAM id=\"GATE_ON\" value=\"1e999\"/><PARAM id=\"UNKNOWN\" value=\"x\"/></Parameters>");

    manager->loadPreset ("Hostile");

    EXPECT_EQ (manager->currentPresetName, "Hostile");
    // 7 is clamped to 2, the top mode, matching the clamp seen when reading a preset's mode.
    EXPECT_FLOAT_EQ (processor.get ("MODE"), 2.0f);
    // NaN is ignored, so GAIN keeps the 0.3 set before the load.
    EXPECT_FLOAT_EQ (processor.get ("GAIN"), 0.3f);
    // GATE_ON was set to 1.0 beforehand, so this holds whether the overflowing value is ignored or
    // clamped to 1.0; the loop below still requires every value to be finite.
    EXPECT_FLOAT_EQ (processor.get ("GATE_ON"), 1.0f);
    for (const auto& id : { "MODE", "GAIN", "GATE_ON" })
        EXPECT_TRUE (std::isfinite (processor.get (id))) << id;
}

TEST_F (PresetManagerTest, AFileThatDoesNotParseChangesNothing)
{
    processor.set ("GAIN", 0.3f);
    // Empty, not XML, an unclosed element, and bytes that are not valid UTF-8; each load must keep
    // the name Init.
    for (const auto* text : { "", "not xml at all", "<Parameters><PARAM id=\"GAIN\" value=\"0.9\">", "\xff\xfe\x01\x02" })
    {
        // strlen gives 0 for the first text, so that case writes an empty file.
        ASSERT_TRUE (fileOf ("Broken").replaceWithData (text, std::strlen (text)));
        manager->loadPreset ("Broken");
        EXPECT_EQ (manager->currentPresetName, "Init") << text;
    }
    // A name with no file behaves like a broken file: nothing changes.
    manager->loadPreset ("Missing");
    EXPECT_EQ (manager->currentPresetName, "Init");
    EXPECT_FLOAT_EQ (processor.get ("GAIN"), 0.3f);
    // None of the five failed loads may reach the read hook.
    EXPECT_EQ (extrasReadCount, 0);
}

TEST_F (PresetManagerTest, TheLargestPresetTheInstrumentWritesLoadsBack)
{
    // Every zone a preset may hold, each with every attribute written and a long sample path.
    SampleZone zone;
    // 1 + 40 × 26 + 10 = 1051 characters, since each repeated folder name is 26 characters.
    zone.filePath = "/" + juce::String::repeatedString ("a folder with a long name/", 40) + "Sample.wav";
    zone.normalize = false;
    zone.release = true;
    zone.gain = 0.123456f;
    zone.seqLen = zone.seqPos = 2;
    zone.loopMode = 1;
    zone.loopStart = 1234567;
    zone.loopEnd = 7654321;
    zone.pan = -0.123456f;
    zone.tune = -99;
    zone.offset = 1234567;
    zone.xfinLo = zone.xfinHi = zone.xfoutLo = zone.xfoutHi = 100;
    zone.sourceChannel = 63;
    const std::vector<SampleZone> zones ((size_t) ZoneXml::maxZones, zone);
    // Replaces the fixture's write hook so the file holds real zone XML; the fixture's read hook
    // still captures the load.
    manager->onWriteExtras = [&zones] (juce::XmlElement& root) { ZoneXml::writeZones (root, zones); };
    ASSERT_TRUE (manager->savePreset ("Large"));

    manager->loadPreset ("Large");
    ASSERT_NE (extrasRead, nullptr);
    // Every one of the maxZones zones must read back, so nothing on the save or load path may drop
    // zones from a preset this large.
    EXPECT_EQ (ZoneXml::readZones (ZoneXml::largestZoneList (*extrasRead)).size(), zones.size());
}

TEST_F (PresetManagerTest, AFileCannotPullInAnotherFile)
{
    // An entity definition outside the presets folder, referenced by the preset below through a
    // relative SYSTEM path.
    ASSERT_TRUE (dataHome().getChildFile ("outside.dtd").replaceWithText ("<!ENTITY secret \"TOPSECRET\">"));
    writePreset ("Entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE Parameters SYSTEM \"../../outside.dtd\">\n"
                           "<Parameters veskSource=\"&secret;\"/>");

    // The attribute may keep the entity reference or drop it, but must never hold the outside
    // file's text.
    EXPECT_FALSE (manager->getPresetInfo ("Entity").source.contains ("TOPSECRET"));
}

TEST_F (PresetManagerTest, ModeComesFromTheFirstModeParameterRoundedAndClamped)
{
    // 1.6 rounds up to 2 and 1.4 down to 1; 7 clamps to 2 and -3 to 0; NaN and an empty value give
    // 0.
    const struct { const char* value; int mode; } cases[] {
        { "1.6", 2 }, { "7", 2 }, { "-3", 0 }, { "1", 1 }, { "1.4", 1 }, { "2", 2 }, { "0", 0 }, { "nan", 0 }, { "", 0 },
    };
    for (const auto& c : cases)
    {
        const auto name = juce::String ("Mode ") + c.value;
        writePreset (name, presetText ({}, c.value));
        EXPECT_EQ (manager->getPresetMode (name), c.mode) << c.value;
    }

    // With two MODE parameters the first one wins, giving 1.
    writePreset ("Two Modes", "<Parameters><PARAM id=\"MODE\" value=\"1\"/><PARAM id=\"MODE\" value=\"2\"/></Parameters>");
    EXPECT_EQ (manager->getPresetMode ("Two Modes"), 1);
    writePreset ("No Mode", "<Parameters><PARAM id=\"GAIN\" value=\"1\"/></Parameters>");
    EXPECT_EQ (manager->getPresetMode ("No Mode"), 0);
}

// A missing file yields the default info: mode 0, not favourite, not protected, distributable, no
// source.
TEST_F (PresetManagerTest, AMissingFileGivesDefaultsThatStayCached)
{
    const auto info = manager->getPresetInfo ("Later");
    EXPECT_EQ (info.mode, 0);
    EXPECT_FALSE (info.favourite);
    EXPECT_FALSE (info.isProtected);
    EXPECT_TRUE (info.distributable);
    EXPECT_TRUE (info.source.isEmpty());

    // Written behind the library's back: seen only once the entry is dropped.
    writePreset ("Later", presetText (" veskFavorite=\"1\"", "2"));
    // Still the cached defaults, although the file now says mode 2 and favourite.
    EXPECT_EQ (manager->getPresetMode ("Later"), 0);
    EXPECT_FALSE (manager->isPresetFavourite ("Later"));
    // Writing the favourite mark refreshes the entry, so afterwards the file's mode 2 shows.
    manager->setPresetFavourite ("Later", true);
    EXPECT_EQ (manager->getPresetMode ("Later"), 2);
    EXPECT_TRUE (manager->isPresetFavourite ("Later"));
}

TEST_F (PresetManagerTest, NamesSortByFileNameIgnoringLetterCase)
{
    // Only these seven, along with Upper.XML, may be listed; the text file, the dot file and the
    // Sub.xml folder with its child must not.
    for (const auto* name : { "Bass", "bass pad", "Zed", "Bass 2", "acid", "Lead - A", "Bass-1" })
        writePreset (name, presetText ({}, "0"));
    ASSERT_TRUE (folder.getChildFile ("Upper.XML").replaceWithText (presetText ({}, "1")));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("x"));
    ASSERT_TRUE (folder.getChildFile (".gatefix_v1").replaceWithText ("done"));
    ASSERT_TRUE (folder.getChildFile ("Sub.xml").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Sub.xml").getChildFile ("Hidden.xml").replaceWithText (presetText ({}, "0")));

    // A space and a hyphen sort before the dot of ".xml".
    EXPECT_EQ (manager->getPresetNames(), names ({ "acid", "Bass 2", "bass pad", "Bass-1", "Bass", "Lead - A", "Upper", "Zed" }));
}

TEST_F (PresetManagerTest, AnUpperCaseExtensionIsThePresetsFile)
{
    const auto upper = folder.getChildFile ("Copied.XML");
    // Only the upper-case file exists, so finding it and saving back into it are both tested.
    ASSERT_TRUE (upper.replaceWithText (presetText ({}, "1", "0.8")));

    manager->loadPreset ("Copied");
    EXPECT_EQ (manager->currentPresetName, "Copied");
    EXPECT_FLOAT_EQ (processor.get ("GAIN"), 0.8f);
    EXPECT_EQ (manager->getPresetMode ("Copied"), 1);

    processor.set ("GAIN", 0.25f);
    ASSERT_TRUE (manager->savePreset ("Copied"));
    EXPECT_EQ (manager->getPresetNames(), names ({ "Copied" }));
    // Saving over "Copied" rewrites the existing .XML file and does not add a second lower-case
    // one beside it.
    EXPECT_FALSE (fileOf ("Copied").exists());
    EXPECT_TRUE (upper.loadFileAsString().contains ("\"0.25\""));
}

// Each current preset picks the list of names sharing its mode, in sorted order.
TEST_F (PresetManagerTest, CurrentModeListFiltersByTheCurrentPresetsMode)
{
    savePresetOfMode ("Synth B", 0);
    savePresetOfMode ("Sampler A", 1);
    savePresetOfMode ("Synth A", 0);
    savePresetOfMode ("Sampler B", 1);

    manager->currentPresetName = "Sampler B";
    EXPECT_EQ (manager->getPresetNamesForCurrentMode(), names ({ "Sampler A", "Sampler B" }));
    manager->currentPresetName = "Synth A";
    EXPECT_EQ (manager->getPresetNamesForCurrentMode(), names ({ "Synth A", "Synth B" }));

    writePreset ("Drums - Kit", presetText ({}, "2"));
    manager->currentPresetName = "Drums - Kit";
    EXPECT_EQ (manager->getPresetNamesForCurrentMode(), names ({ "Drums - Kit" }));

    // Its file removed behind the library's back: no listed name has the cached Drum mode.
    ASSERT_TRUE (fileOf ("Drums - Kit").deleteFile());
    EXPECT_EQ (manager->getPresetNamesForCurrentMode(), names ({ "Sampler A", "Sampler B", "Synth A", "Synth B" }));
}

// The returned index counts positions in the full name list shown below, not in the mode-filtered
// list.
TEST_F (PresetManagerTest, PreviousAndNextStepThroughTheCurrentModeAndWrap)
{
    // All names: Drum X (0), Pad A (1), Pad B (2), Pad C (3), Sampler S (4).
    savePresetOfMode ("Pad A", 0);
    savePresetOfMode ("Pad B", 0);
    savePresetOfMode ("Pad C", 0);
    savePresetOfMode ("Drum X", 2);
    savePresetOfMode ("Sampler S", 1);

    // Pad C next wraps to Pad A and Pad A previous wraps to Pad C. "Gone" has no file, so it takes
    // default mode 0: next gives Pad A and previous gives Pad B. Drum X is alone in its mode, so
    // both steps reload it.
    const struct { const char* current; bool next; const char* loaded; int index; } cases[] {
        { "Pad B", true, "Pad C", 3 },   { "Pad B", false, "Pad A", 1 }, { "Pad C", true, "Pad A", 1 },
        { "Pad A", false, "Pad C", 3 },  { "Gone", true, "Pad A", 1 },   { "Gone", false, "Pad B", 2 },
        { "Drum X", true, "Drum X", 0 }, { "Drum X", false, "Drum X", 0 },
    };
    for (const auto& c : cases)
    {
        manager->currentPresetName = c.current;
        const auto index = c.next ? manager->loadNextPreset() : manager->loadPreviousPreset();
        EXPECT_EQ (manager->currentPresetName, c.loaded) << c.current << (c.next ? " next" : " previous");
        EXPECT_EQ (index, c.index) << c.current << (c.next ? " next" : " previous");
    }
}

TEST_F (PresetManagerTest, StepsInAnEmptyFolderLoadNothing)
{
    // With no names, both steps report -1 and leave the name Init.
    EXPECT_EQ (manager->loadNextPreset(), -1);
    EXPECT_EQ (manager->loadPreviousPreset(), -1);
    EXPECT_EQ (manager->currentPresetName, "Init");
}

// Trimming that leaves the old name counts as no rename. "a/../../b" is refused, and a change of
// letter case alone is a rename.
TEST_F (PresetManagerTest, RenameTrimsTheNameAndReplacesAnExistingPreset)
{
    // The rule save follows too: trimmed, not empty, at most maxNameBytes, a plain file in the folder.
    const struct { const char* from; const char* to; bool renamed; const char* result; } cases[] {
        { "Pad", " Pad: Warm ", true, "Pad: Warm" },
        { "Pad", "Pad", false, "Pad" },
        { "Pad", " Pad ", false, "Pad" },
        { "Pad", " a\\b? ", true, "a\\b?" },
        { "Pad", "   ", false, "Pad" },
        { "Pad", "", false, "Pad" },
        { "Missing", "Other", false, "Pad" },
        { "Pad", "a/../../b", false, "Pad" },
        { "Lead - A", "lead - a", true, "lead - a" },
    };
    for (const auto& c : cases)
    {
        // Wiped for each case, so the single-name check covers only that case's files.
        folder.deleteRecursively();
        manager->ensurePresetsFolder();
        processor.set ("GAIN", 0.75f);
        // For the "Missing" case "Pad" is saved instead, so the failed rename has a preset it must
        // leave alone.
        ASSERT_TRUE (manager->savePreset (juce::String (c.from) == "Missing" ? "Pad" : c.from));
        manager->currentPresetName = c.from;

        EXPECT_EQ (manager->renamePreset (c.from, c.to).wasOk(), c.renamed) << c.from << " -> " << c.to;
        EXPECT_EQ (manager->getPresetNames(), names ({ c.result })) << c.from << " -> " << c.to;
        EXPECT_EQ (manager->currentPresetName, c.renamed ? c.result : c.from);
        // Whatever happens, the surviving file keeps the content saved with GAIN 0.75.
        EXPECT_TRUE (fileOf (c.result).loadFileAsString().contains ("\"0.75\""));
    }
}

// The rename target is already a favourite with different content.
TEST_F (PresetManagerTest, RenameOntoAnotherPresetKeepsThatOneInTheReplacedFolder)
{
    processor.set ("GAIN", 0.1f);
    ASSERT_TRUE (manager->savePreset ("Lead - A"));
    processor.set ("GAIN", 0.9f);
    ASSERT_TRUE (manager->savePreset ("Lead - B"));
    ASSERT_TRUE (manager->setPresetFavourite ("Lead - B", true));
    const auto replacedBytes = bytesOf ("Lead - B");

    EXPECT_TRUE (manager->renamePreset ("Lead - A", "Lead - B"));

    EXPECT_EQ (manager->getPresetNames(), names ({ "Lead - B" }));
    // The mark belonged to the replaced file and does not pass to the renamed preset.
    EXPECT_FALSE (manager->isPresetFavourite ("Lead - B"));
    manager->loadPreset ("Lead - B");
    EXPECT_FLOAT_EQ (processor.get ("GAIN"), 0.1f);
    juce::MemoryBlock kept;
    // The replaced file's original bytes are kept under the same file name in the replaced folder.
    ASSERT_TRUE (manager->getReplacedFolder().getChildFile ("Lead - B.xml").loadFileAsData (kept));
    EXPECT_EQ (kept, replacedBytes);
}

TEST_F (PresetManagerTest, SavingOverAPresetKeepsItsFavouriteMark)
{
    ASSERT_TRUE (manager->savePreset ("Pad"));
    ASSERT_TRUE (manager->setPresetFavourite ("Pad", true));
    processor.set ("GAIN", 0.3f);
    // Both a plain save and a protected save over a favourite must keep veskFavorite in the
    // rewritten file.
    for (const auto protectedSave : { false, true })
    {
        ASSERT_TRUE (protectedSave ? manager->saveProtectedPreset ("Pad", true, "Pack") : manager->savePreset ("Pad"));
        EXPECT_TRUE (manager->isPresetFavourite ("Pad")) << protectedSave;
        EXPECT_EQ (xmlOf ("Pad")->getStringAttribute ("veskFavorite"), "1");
    }
    ASSERT_TRUE (manager->savePreset ("Other"));
    // A fresh save under a new name starts unmarked.
    EXPECT_FALSE (manager->isPresetFavourite ("Other"));
}

TEST_F (PresetManagerTest, SavingInPlaceOfAnotherPresetKeepsThatNamesFavouriteMark)
{
    processor.set ("GAIN", 0.1f);
    ASSERT_TRUE (manager->savePreset ("Pad"));
    ASSERT_TRUE (manager->setPresetFavourite ("Pad", true));
    const auto replacedBytes = bytesOf ("Pad");
    processor.set ("GAIN", 0.75f);
    ASSERT_TRUE (manager->savePreset ("Current"));

    // Writes the current state (GAIN 0.75) under the name "Pad", taking over its favourite mark
    // and keeping its old bytes aside.
    ASSERT_TRUE (manager->savePresetReplacing ("Pad"));

    EXPECT_TRUE (manager->isPresetFavourite ("Pad"));
    EXPECT_TRUE (xmlOf ("Pad")->toString().contains ("\"0.75\""));
    juce::MemoryBlock kept;
    ASSERT_TRUE (manager->getReplacedFolder().getChildFile ("Pad.xml").loadFileAsData (kept));
    EXPECT_EQ (kept, replacedBytes);
}

TEST_F (PresetManagerTest, ANameThatSaveOrRenameAcceptsCanBeSavedOverMarkedAndRenamedAgain)
{
    // "é" takes two bytes in UTF-8, so limit / 2 copies stay within maxNameBytes, just as limit
    // plain letters do.
    const auto accented = [] (int count) { return juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), count); };
    const auto limit = PresetNames::maxNameBytes;
    // An empty saved entry means the name is stored as given; otherwise saved is the trimmed form
    // the manager must report.
    const struct { juce::String name; juce::String saved; } accepted[] {
        { accented (limit / 2), accented (limit / 2) }, { juce::String::repeatedString ("n", limit), {} },
        { "a\\b", {} }, { "  sp  ", "sp" }, { "Pad: Warm?*", {} }, { " x. ", "x." },
    };
    for (const auto& c : accepted)
    {
        const auto name = c.saved.isEmpty() ? c.name : c.saved;
        folder.deleteRecursively();
        manager->ensurePresetsFolder();
        // Each name is reached once by a direct save and once by renaming "Plain". The pass then
        // saves over it, marks it, renames it away and back, keeps the mark, and deletes it,
        // leaving the folder empty for the next pass.
        for (const auto viaRename : { false, true })
        {
            ASSERT_TRUE (viaRename ? manager->savePreset ("Plain") && manager->renamePreset ("Plain", c.name)
                                   : manager->savePreset (c.name)) << c.name << viaRename;
            EXPECT_EQ (manager->currentPresetName, name);
            EXPECT_TRUE (manager->savePreset (name)) << c.name;
            EXPECT_TRUE (manager->setPresetFavourite (name, true)) << c.name;
            EXPECT_TRUE (manager->renamePreset (name, "Other")) << c.name;
            EXPECT_TRUE (manager->renamePreset ("Other", name)) << c.name;
            EXPECT_TRUE (manager->isPresetFavourite (name)) << c.name;
            EXPECT_EQ (manager->getPresetNames(), juce::StringArray (name)) << c.name;
            manager->deletePreset (name);
        }
    }

    // One character over each limit, plus a name of spaces only; "Plain" is re-saved each time so
    // a failed rename has a source.
    for (const auto& refused : { accented (limit / 2 + 1), juce::String::repeatedString ("n", limit + 1), juce::String ("   ") })
    {
        ASSERT_TRUE (manager->savePreset ("Plain"));
        const auto problem = manager->nameProblem (refused);
        // A name of spaces only must be reported as empty; the over-long ones as too long.
        EXPECT_TRUE (problem.contains (refused.isNotEmpty() && refused.trim().isEmpty() ? "empty" : "too long")) << problem;
        // Save and rename must both refuse with exactly the text nameProblem gives.
        EXPECT_EQ (manager->savePreset (refused).getErrorMessage(), problem);
        EXPECT_EQ (manager->renamePreset ("Plain", refused).getErrorMessage(), problem);
        EXPECT_EQ (manager->getPresetNames(), juce::StringArray ("Plain"));
    }
}

TEST_F (PresetManagerTest, DeletingTheCurrentPresetMakesItInit)
{
    ASSERT_TRUE (manager->savePreset ("Other"));
    ASSERT_TRUE (manager->savePreset ("Current"));

    // Deleting another preset leaves the current name alone; deleting the current one falls back
    // to Init.
    manager->deletePreset ("Other");
    EXPECT_EQ (manager->currentPresetName, "Current");
    manager->deletePreset ("Current");
    EXPECT_EQ (manager->currentPresetName, "Init");
    EXPECT_TRUE (manager->getPresetNames().isEmpty());
}

TEST_F (PresetManagerTest, FavouriteMarksAndUnmarksTheFile)
{
    ASSERT_TRUE (manager->saveProtectedPreset ("Pad", true, "Pack"));
    // A protected, distributable preset with a source, so marking it shows that the other metadata
    // survives.
    const auto unmarked = bytesOf ("Pad");

    ASSERT_TRUE (manager->setPresetFavourite ("Pad", true));
    EXPECT_TRUE (manager->isPresetFavourite ("Pad"));
    EXPECT_EQ (xmlOf ("Pad")->getStringAttribute ("veskFavorite"), "1");
    EXPECT_TRUE (manager->getPresetInfo ("Pad").isProtected);

    ASSERT_TRUE (manager->setPresetFavourite ("Pad", false));
    EXPECT_FALSE (manager->isPresetFavourite ("Pad"));
    // Unmarking must restore the exact bytes from before the mark.
    EXPECT_EQ (bytesOf ("Pad"), unmarked);

    // Taking the mark from a preset that has none writes the same content back.
    ASSERT_TRUE (manager->setPresetFavourite ("Pad", false));
    EXPECT_EQ (bytesOf ("Pad"), unmarked);

    // Fails for a name with no file and must not create one.
    EXPECT_FALSE (manager->setPresetFavourite ("Missing", true));
    EXPECT_FALSE (fileOf ("Missing").exists());
}

TEST_F (PresetManagerTest, LegalNamesStayByteForByte)
{
    // Spaces, punctuation, a backslash, non-ASCII, a leading tilde or hyphen, and names ending in
    // ".xml" or a dot.
    for (const auto* utf8 : { "Lead - Aurora 01", "  spaced  ", "Pad: Warm?*", "a\\b", "W\xc3\xa4rme \xe2\x9c\xa8", "~", "-x", "x.xml",
                              "x." })
    {
        const auto name = juce::String (juce::CharPointer_UTF8 (utf8));
        ASSERT_TRUE (manager->savePreset (name)) << utf8;
        // Surrounding white space is the one thing a save takes off a name.
        const auto saved = name.trim();
        // For example "x.xml" is stored as "x.xml.xml" and listed as "x.xml"; "  spaced  " becomes
        // "spaced.xml".
        EXPECT_EQ (fileNames(), juce::StringArray (saved + ".xml")) << utf8;
        EXPECT_EQ (manager->getPresetNames(), juce::StringArray (saved)) << utf8;
        manager->deletePreset (saved);
        EXPECT_TRUE (fileNames().isEmpty()) << utf8;
    }
}

TEST_F (PresetManagerTest, HiddenFilesAreNeverPresetsAndNoNameMakesOne)
{
    // Writes in progress (ours or another program's) are hidden files; a name that would give a hidden
    // file is refused, so nothing saved goes unlisted.
    writePreset ("Pad", presetText ("", "0"));
    // Dot-prefixed files, including one whose stem would be a bare dot; none may be listed.
    for (const auto* hidden : { ".Pad.xml", ".a1b2c3.xml", "..xml" })
        ASSERT_TRUE (folder.getChildFile (hidden).replaceWithText (presetText ("", "0"))) << hidden;
    EXPECT_EQ (manager->getPresetNames(), juce::StringArray ("Pad"));
    // Each of these would give a file name starting with a dot, so every one must be refused with
    // a reason.
    for (const auto* name : { ".", "..", "...", ".Pad" })
    {
        EXPECT_FALSE (manager->savePreset (name).wasOk()) << name;
        EXPECT_FALSE (manager->nameProblem (name).isEmpty()) << name;
    }
}

TEST_F (PresetManagerTest, FilesThatGoWhileTheFolderIsListedPassWithoutALogLine)
{
    // Installs itself as the current logger for the test's duration and counts lines atomically,
    // since a log call could come from either thread.
    struct CountedLog : juce::Logger
    {
        CountedLog() { juce::Logger::setCurrentLogger (this); }
        ~CountedLog() override { juce::Logger::setCurrentLogger (nullptr); }
        void logMessage (const juce::String&) override { ++lines; }
        std::atomic<int> lines { 0 };
    } log;

    // Another instance saving and replacing presets meanwhile: files come and go between listing and look.
    std::atomic<bool> running { true };
    // Cycles through 50 names, creating and deleting each file, so listings keep meeting files
    // that vanish between being found and being read.
    std::thread churn ([&]
    {
        for (int i = 0; running; ++i)
        {
            const auto file = fileOf ("Churn " + juce::String (i % 50));
            file.replaceWithText ("x");
            file.deleteFile();
        }
    });
    for (int listing = 0; listing < 300; ++listing)
        manager->getPresetNames();
    // Stopped and joined before the log count is read and before the logger is uninstalled.
    running = false;
    churn.join();
    EXPECT_EQ (log.lines.load(), 0);
}

TEST_F (PresetManagerTest, HostileNamesReachNothingOutsideTheFolder)
{
    // Decoys where each hostile name would land if it were used as given: a preset that would change
    // the parameters and show as a favourite if it were read.
    const auto decoy = presetText (" veskFavorite=\"1\"", "2", "0.9");
    const auto sub = folder.getChildFile ("a");
    const auto absolute = dataHome().getChildFile ("abs");
    ASSERT_TRUE (sub.createDirectory());
    for (const auto& file : { folder.getParentDirectory().getChildFile ("x.xml"), sub.getChildFile ("b.xml"),
                              absolute.withFileExtension ("xml"), dataHome().getChildFile ("etc.xml") })
        ASSERT_TRUE (file.replaceWithText (decoy));

    // Records path, size, modification time and content of every file under the data home except
    // those directly in the presets folder, so any write, move or touch outside it changes the
    // result.
    const auto snapshot = [this] {
        juce::StringArray listing;
        for (const auto& file : dataHome().findChildFiles (juce::File::findFiles, true, "*"))
            if (file.getParentDirectory() != folder)
                listing.add (file.getFullPathName() + " " + juce::String (file.getSize()) + " "
                             + juce::String (file.getLastModificationTime().toMilliseconds()) + " " + file.loadFileAsString());
        listing.sort (false);
        return listing;
    };
    const auto before = snapshot();

    const auto longName = juce::String::repeatedString ("n", 300);
    // Escapes, subfolders, an absolute path, a bare slash, empty, a trailing slash and an
    // over-long name are all refused. The one name expected to save contains an embedded zero
    // byte, and it still must change nothing outside the folder.
    const struct { juce::String name; bool saves; } cases[] {
        { "../x", false }, { "a/b", false }, { absolute.getFullPathName(), false }, { "../../etc", false },
        { "a/../../x", false }, { "/", false }, { "", false }, { "x/", false }, { longName, false },
        { juce::String::fromUTF8 ("ok\0/../../x", 11), true },
    };
    processor.set ("GAIN", 0.3f);
    for (const auto& c : cases)
    {
        const auto printable = c.name.substring (0, 40);
        // Reset before both the save and the load, so neither depends on a name an earlier case
        // left current.
        manager->currentPresetName = "Init";
        EXPECT_EQ (manager->savePreset (c.name).wasOk(), c.saves) << printable;
        manager->currentPresetName = "Init";
        manager->loadPreset (c.name);
        // GAIN stays at 0.3 only if no decoy was loaded.
        EXPECT_FLOAT_EQ (processor.get ("GAIN"), 0.3f) << printable;
        const auto info = manager->getPresetInfo (c.name);
        EXPECT_FALSE (info.favourite) << printable;
        EXPECT_EQ (info.mode, 0) << printable;
        manager->setPresetFavourite (c.name, false);
        EXPECT_EQ (manager->renamePreset (c.name, "Renamed").wasOk(), c.saves) << printable;
        manager->deletePreset (c.name);
    }

    EXPECT_EQ (snapshot(), before);
    // The subfolder decoy lies inside the presets folder and must still exist after every case.
    EXPECT_TRUE (sub.getChildFile ("b.xml").existsAsFile());
}

TEST (PresetManagerInProcessorTest, APresetSavedByOneInstanceLoadsInAnother)
{
    // Two full processors share one presets folder, so a file saved by the first is read by the
    // second.
    AmbrelProcessor first;
    for (const auto& [id, value] : { std::pair<const char*, float> { "MODE", 1.0f }, { "GAIN", 0.33f }, { "GATE_ON", 1.0f } })
        testing_support::setRawParameter (first.parameters, id, value);
    const juce::File kit ("/usr/share/hydrogen/data/drumkits/GMRockKit");
    // Needs these sample files at this fixed path; the asserts expect them to become zones 0 and
    // 1.
    ASSERT_EQ (first.addZoneFromFile (kit.getChildFile ("Kick-Hard.wav").getFullPathName(), 36, 36, 36), 0);
    ASSERT_EQ (first.addZoneFromFile (kit.getChildFile ("Snare-Hard.wav").getFullPathName(), 38, 40, 38), 1);
    auto shaped = first.zones[1];
    shaped.gain = 0.5f;
    shaped.pan = 0.25f;
    shaped.seqLen = 2;
    first.updateZone (1, shaped);
    first.setHarmonics ({ 1.0f, 0.5f, 0.25f });
    // The saved preset carries every parameter, both zones (the second with altered gain, pan and
    // seqLen) and the harmonics.
    ASSERT_TRUE (first.presetManager.savePreset ("Shared - Round Trip"));

    AmbrelProcessor second;
    second.presetManager.loadPreset ("Shared - Round Trip");

    EXPECT_EQ (second.presetManager.currentPresetName, "Shared - Round Trip");
    for (auto* parameter : first.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        EXPECT_EQ (second.parameters.getRawParameterValue (id)->load(), first.parameters.getRawParameterValue (id)->load()) << id;
    }
    // Serialises a processor's zones into a throwaway root, so the two instances' zone lists
    // compare as text.
    const auto zoneList = [] (const AmbrelProcessor& processor)
    {
        juce::XmlElement root ("Parameters");
        processor.writeZonesToXml (root);
        return root.toString();
    };
    EXPECT_EQ (zoneList (second), zoneList (first));
    ASSERT_EQ (second.zones.size(), 2u);
    // The zone name comes from the sample file name without its extension.
    EXPECT_EQ (second.zones[1].name, "Snare-Hard");
    EXPECT_EQ (second.zones[1].gain, 0.5f);
    EXPECT_EQ (second.getHarmonics(), first.getHarmonics());
    // Loading harmonics must also leave the harmonic bank ready to play.
    EXPECT_TRUE (second.harmonicBank.isReady());

    // A preset without zones and harmonics leaves none behind.
    first.clearZones();
    first.setHarmonics ({});
    ASSERT_TRUE (first.presetManager.savePreset ("Shared - Plain"));
    // Loaded into the instance that still holds two zones and harmonics from the first preset.
    second.presetManager.loadPreset ("Shared - Plain");
    EXPECT_TRUE (second.zones.empty());
    EXPECT_FALSE (second.hasZones);
    EXPECT_TRUE (second.getHarmonics().empty());
}

TEST (PresetManagerInProcessorTest, TheCurrentPresetNameTravelsWithThePluginState)
{
    AmbrelProcessor first;
    first.presetManager.currentPresetName = "Keys - Night";
    juce::MemoryBlock state;
    first.getStateInformation (state);
    // The name is written as the veskCurrentPreset attribute on the state's XML root.
    EXPECT_EQ (AmbrelProcessor::getXmlFromBinary (state.getData(), (int) state.getSize())->getStringAttribute ("veskCurrentPreset"),
               "Keys - Night");

    AmbrelProcessor second;
    second.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (second.presetManager.currentPresetName, "Keys - Night");

    // A state written without a current preset leaves the name as it was.
    const auto xml = second.parameters.copyState().createXml();
    // Stripped so the restore below receives a state with no current preset attribute.
    xml->removeAttribute ("veskCurrentPreset");
    juce::MemoryBlock bare;
    AmbrelProcessor::copyXmlToBinary (*xml, bare);
    second.presetManager.currentPresetName = "Pad";
    second.setStateInformation (bare.getData(), (int) bare.getSize());
    EXPECT_EQ (second.presetManager.currentPresetName, "Pad");
}

// A session saved while an AI reply's patch played under a preset's name opens as that unsaved patch,
// so a later save under the name still asks; the mark never reaches the parameter tree or a preset.
TEST (PresetManagerInProcessorTest, AnUnsavedAIPatchTravelsWithThePluginState)
{
    // The same two instances are reused across both passes; the unmarked pass runs second, so it
    // also proves a restore clears the mark left by the first pass.
    AmbrelProcessor first, second;
    for (const bool marked : { true, false })
    {
        SCOPED_TRACE (marked ? "an AI patch" : "the preset itself");
        first.presetManager.currentPresetName = "Lead - Hot Lead";
        if (marked)
            first.presetManager.currentPresetName.markUnsaved();
        juce::MemoryBlock state;
        first.getStateInformation (state);

        second.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (second.presetManager.currentPresetName, "Lead - Hot Lead");
        EXPECT_EQ (second.presetManager.currentPresetName.isUnsaved(), marked);
        // The unsaved mark must stay out of the parameter tree, and the save below must keep it
        // out of the preset file.
        EXPECT_FALSE (second.parameters.copyState().hasProperty ("veskAIPatch"));
        ASSERT_TRUE (second.presetManager.savePreset ("Lead - Saved"));
        EXPECT_FALSE (PresetManager::getPresetsFolder().getChildFile ("Lead - Saved.xml").loadFileAsString().contains ("veskAIPatch"));
    }
}
