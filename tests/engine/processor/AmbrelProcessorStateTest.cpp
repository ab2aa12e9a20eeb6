/*
 * Exercises the processor's saved state: saveState and restoreState wrap the host calls, and
 * Snapshot reads parameters, zone list, harmonics and preset name back from the processor itself,
 * so expectSame can judge a restore by its effect rather than by its bytes. The fixture writes a
 * short tone into its temp folder before each test, and fill builds a state with every part
 * populated from it and from a kit sample on disk. The tests cover the blob's wrapper format,
 * byte-exact round trips, restored zones loading and playing, preset extras, hostile or truncated
 * states being clamped or refused while the instrument keeps sounding, and zone edits racing
 * saves, restores and audio on three threads.
 */
#include "engine/processor/AmbrelProcessor.h"
#include "engine/processor/StateBlob.h"
#include "engine/processor/ZoneXml.h"
#include "support/OfflineRender.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

using namespace testing_support;

namespace
{
    // An absolute path outside the test folder; fill, the drum-kit test and the race test read
    // Kick-Hard.wav from it, so they need that kit to be installed.
    const juce::File rockKit ("/usr/share/hydrogen/data/drumkits/GMRockKit");

    juce::MemoryBlock saveState (AmbrelProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // The restore's success is never checked here: every test judges it only by what the processor
    // holds and plays afterwards.
    void restoreState (AmbrelProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    // Yields null when the block is not the framework wrapper around parseable XML.
    std::unique_ptr<juce::XmlElement> stateXml (const juce::MemoryBlock& block)
    {
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    // The inverse of stateXml, used to turn an edited copy of a good state back into a blob the
    // processor can be given.
    juce::MemoryBlock wrap (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }

    // Used to prove that repeated save and restore cycles still hold exactly one list of each
    // kind.
    int countChildren (const juce::XmlElement& xml, const char* tag)
    {
        int count = 0;
        for (auto* child : xml.getChildWithTagNameIterator (tag))
            count += child != nullptr ? 1 : 0;
        return count;
    }

    // Writes the zones into a scratch root and takes its first child as one line of text, so two
    // processors' zone lists can be compared as strings; this relies on writeZonesToXml adding the
    // list as that first child.
    juce::String zoneListText (const AmbrelProcessor& processor)
    {
        juce::XmlElement root ("Parameters");
        processor.writeZonesToXml (root);
        return root.getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    // Everything a state carries, read back from the processor itself rather than from its blob.
    struct Snapshot
    {
        // Raw values in each parameter's own units keyed by ID, so clamped ranges compare directly
        // with the numbers the hostile cases write.
        std::map<juce::String, float> parameters;
        juce::String zones;
        std::vector<float> harmonics;
        juce::String presetName;

        explicit Snapshot (const AmbrelProcessor& processor)
            : zones (zoneListText (processor)),
              harmonics (processor.getHarmonics()),
              presetName (processor.presetManager.currentPresetName)
        {
            for (auto* parameter : processor.getParameters())
            {
                // Looks every parameter up by its ID in the parameter tree; the cast assumes each
                // one is a ranged parameter.
                const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
                parameters[id] = processor.parameters.getRawParameterValue (id)->load();
            }
        }
    };

    // Floats are compared exactly: a round trip has to restore each value bit for bit. Only the
    // expected IDs are walked, and at() would throw if the actual snapshot lacked one.
    void expectSame (const Snapshot& actual, const Snapshot& expected, const juce::String& what)
    {
        for (const auto& [id, value] : expected.parameters)
            EXPECT_EQ (actual.parameters.at (id), value) << what << ": " << id;
        EXPECT_EQ (actual.zones, expected.zones) << what;
        EXPECT_EQ (actual.harmonics, expected.harmonics) << what;
        EXPECT_EQ (actual.presetName, expected.presetName) << what;
    }

    // A held C major chord through the whole processor: finite, and audible when the patch plays.
    float peakOfChord (AmbrelProcessor& processor)
    {
        // The callback runs once per 512-sample block: note-ons in the first block, note-offs at
        // the start of every later one, so the chord sounds for one block and the remaining 7680
        // samples hold its release.
        const auto result = renderOffline (processor, 2, 8192, 512, [] (juce::MidiBuffer& midi, int start, int)
        {
            for (const auto note : { 60, 64, 67 })
                midi.addEvent (start == 0 ? juce::MidiMessage::noteOn (1, note, 0.8f) : juce::MidiMessage::noteOff (1, note), 0);
        });
        // A non-finite render returns -1, which fails every positive threshold the callers check.
        return result.allFinite ? peakOf (result.audio) : -1.0f;
    }

    // A failed load counts as finished; only pending outcomes, or a count that differs from the
    // zone count, keep this false.
    bool loadFinished (const AmbrelProcessor& processor, size_t zoneCount)
    {
        const auto outcomes = processor.getSampleLoader().getOutcomes();
        return outcomes.size() == zoneCount
               && std::none_of (outcomes.begin(), outcomes.end(),
                                [] (SampleLoader::Outcome o) { return o == SampleLoader::Outcome::pending; });
    }

    // The kick of a loaded kit, once its samples are read; 0 when they are not.
    float peakOfKick (AmbrelProcessor& processor)
    {
        // If the loads never finish in time the kick reports 0, failing the caller's threshold
        // instead of rendering silence from unloaded zones.
        if (! waitUntil ([&processor] { return loadFinished (processor, processor.zones.size()); }))
            return 0.0f;
        // Key 36 at full velocity, the key the kit's kick maps to, struck once and never released.
        const auto kick = renderOffline (processor, 2, 8192, 512, [] (juce::MidiBuffer& midi, int start, int)
        {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, 1.0f), 0);
        });
        return kick.allFinite ? peakOf (kick.audio) : -1.0f;
    }

    // A processor with something in every part of its state: parameters away from their defaults,
    // zones on a kit sample and on a file of the test's own with optional fields set, harmonics and
    // a preset name.
    class AmbrelProcessorStateTest : public ::testing::Test
    {
    protected:
        // 4410 samples at 44.1 kHz is 0.1 s of a 440 Hz sine at half scale, written before any
        // test body runs.
        AmbrelProcessorStateTest() { writeWav (tone, makeSine (440.0, 44100.0, 4410, 0.5f), 44100.0); }

        // An audible synth patch away from the defaults.
        void fill (AmbrelProcessor& processor)
        {
            testing_support::setRawParameter (processor.parameters, "OSC_WAVEFORM", (float) OscWaveform::Saw);
            testing_support::setRawParameter (processor.parameters, "DETUNE", 0.2f);
            testing_support::setRawParameter (processor.parameters, "UNISON_VOICES", 2.0f);
            testing_support::setRawParameter (processor.parameters, "FILTER_CUTOFF", 5000.0f);
            testing_support::setRawParameter (processor.parameters, "REVERB_MIX", 0.2f);
            testing_support::setRawParameter (processor.parameters, "GAIN", 0.6f);

            // The kick on key 36 alone takes index 0; the tone on keys 60 to 72 with root 69 takes
            // index 1.
            ASSERT_EQ (processor.addZoneFromFile (rockKit.getChildFile ("Kick-Hard.wav").getFullPathName(), 36, 36, 36), 0);
            ASSERT_EQ (processor.addZoneFromFile (tone.getFullPathName(), 60, 72, 69), 1);
            // A copy is edited and written back through updateZone, so every optional field goes
            // through the processor's own update path before it is saved.
            auto shaped = processor.zones[1];
            shaped.normalize = false;
            shaped.gain = 0.7f;
            shaped.pan = -0.3f;
            shaped.seqLen = 2;
            shaped.seqPos = 2;
            shaped.loopMode = 1;
            // The loop points lie inside the tone's 4410 samples.
            shaped.loopStart = 100;
            shaped.loopEnd = 4000;
            shaped.xfoutHi = 100;
            shaped.sourceChannel = 0;
            processor.updateZone (1, shaped);

            processor.setHarmonics ({ 1.0f, 0.5f, 0.25f, 0.0f, 0.125f });
            // A name with a non-ASCII character given as UTF-8 bytes, so saving must keep
            // multi-byte text intact.
            processor.presetManager.currentPresetName = juce::String::fromUTF8 ("Pad - Gl\xc3\xbc" "ck 02");
        }

        // Declared before tone, so the folder exists when tone's initialiser asks it for a child
        // path.
        TempFolder folder;
        const juce::File tone = folder.child ("tone A4.wav");
    };

    // A state's text in the framework's wrapper: magic "VC2!", the text's length, the text, a zero byte.
    juce::MemoryBlock stateBlobOf (const juce::String& text)
    {
        // writeInt stores little-endian, so this constant's bytes come out in the order the first
        // test reads back as the magic.
        juce::MemoryOutputStream out;
        out.writeInt ((int) 0x21324356);
        // The length counts UTF-8 bytes, not characters; the terminating zero after the text is
        // not counted, so a blob is always 8 + length + 1 bytes.
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    }
}

TEST_F (AmbrelProcessorStateTest, BlobIsTheFrameworkWrapperAroundOneLineOfXml)
{
    AmbrelProcessor fresh;
    const auto blob = saveState (fresh);
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    // More than nine bytes means the 8-byte header and the trailing zero leave at least one byte
    // of text.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (blob.getSize() - 9));
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) blob.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = stateXml (blob);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");
    EXPECT_EQ (xml->getStringAttribute ("veskCurrentPreset"), "Init");
    // One child per parameter plus the zone list; a fresh processor has no harmonics, so no
    // RESYNTH child is written.
    EXPECT_EQ (xml->getNumChildElements(), (int) fresh.getParameters().size() + 1);
    ASSERT_NE (xml->getChildByName ("SAMPLER_ZONES"), nullptr);
    EXPECT_EQ (xml->getChildByName ("SAMPLER_ZONES")->getNumChildElements(), 0);
    EXPECT_EQ (xml->getChildByName ("RESYNTH"), nullptr);

    // The length counts bytes, whatever the characters of the text.
    fresh.presetManager.currentPresetName = juce::String::fromUTF8 ("\xc3\xa9\xe2\x82\xac");
    const auto named = saveState (fresh);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (static_cast<const char*> (named.getData()) + 4),
               (juce::uint32) (named.getSize() - 9));
    EXPECT_EQ (stateXml (named)->getStringAttribute ("veskCurrentPreset"), fresh.presetManager.currentPresetName);
}

TEST_F (AmbrelProcessorStateTest, RestoringInAnotherProcessorKeepsEverythingAndSavesTheSameBytes)
{
    AmbrelProcessor original;
    for (auto* parameter : original.getParameters())
        parameter->setValueNotifyingHost (juce::Random (parameter->getParameterIndex() + 1).nextFloat());
    fill (original);
    const auto saved = saveState (original);

    AmbrelProcessor restored;
    restoreState (restored, saved);
    // Re-saving the restored processor must give the identical bytes, not just an equivalent
    // state.
    EXPECT_EQ (saveState (restored), saved);
    expectSame (Snapshot (restored), Snapshot (original), "restored");
    ASSERT_EQ (restored.zones.size(), 2u);
    EXPECT_EQ (restored.zones[0].name, "Kick-Hard");
    EXPECT_EQ (restored.zones[1].name, "tone A4");
    EXPECT_TRUE (restored.harmonicBank.isReady());

    // Repeated saves and restores never pile up zone lists, and the latest save wins.
    original.removeZone (0);
    for (int round = 0; round < 3; ++round)
        restoreState (restored, saveState (restored));
    // Three self round trips must still leave one zone list and one harmonics element, not one per
    // cycle.
    EXPECT_EQ (countChildren (*stateXml (saveState (restored)), "SAMPLER_ZONES"), 1);
    EXPECT_EQ (countChildren (*stateXml (saveState (restored)), "RESYNTH"), 1);
    restoreState (restored, saveState (original));
    EXPECT_EQ (zoneListText (restored), zoneListText (original));
}

TEST_F (AmbrelProcessorStateTest, ARestoredZoneListIsLoadedAndPlays)
{
    AmbrelProcessor original;
    testing_support::setRawParameter (original.parameters, "MODE", (float) EngineMode::Sampler);
    ASSERT_EQ (original.addZoneFromFile (tone.getFullPathName(), 60, 72, 69), 0);

    AmbrelProcessor restored;
    // Prepared before the restore, so the restore itself has to start loading samples on a
    // processor that is already running.
    restored.prepareToPlay (44100.0, 512);
    restoreState (restored, saveState (original));
    EXPECT_TRUE (restored.hasZones);
    ASSERT_TRUE (waitUntil ([&restored] { return loadFinished (restored, 1); }));
    // Notes 60, 64 and 67 fall within the tone zone's keys 60 to 72.
    EXPECT_GT (peakOfChord (restored), 0.05f);
}

TEST_F (AmbrelProcessorStateTest, PresetExtrasTakeTheLargestZoneListAndNullClearsBoth)
{
    AmbrelProcessor processor;
    fill (processor);

    juce::XmlElement preset ("Parameters");
    // Two zone lists of 3 and 5 entries; the test expects the 5-entry list to be kept, not the
    // first or both merged.
    for (const auto count : { 3, 5 })
    {
        auto* list = preset.createNewChildElement ("SAMPLER_ZONES");
        for (int i = 0; i < count; ++i)
            list->createNewChildElement ("ZONE")->setAttribute ("filePath", "/missing/zone " + juce::String (i) + ".wav");
    }
    processor.applyPresetExtras (&preset);
    EXPECT_EQ (processor.zones.size(), 5u);
    EXPECT_TRUE (processor.getHarmonics().empty()); // the preset has no RESYNTH
    EXPECT_FALSE (processor.harmonicBank.isReady());

    processor.setHarmonics ({ 0.5f });
    // A null preset clears zones and harmonics alike, and hasZones drops with them.
    processor.applyPresetExtras (nullptr);
    EXPECT_TRUE (processor.zones.empty());
    EXPECT_FALSE (processor.hasZones);
    EXPECT_TRUE (processor.getHarmonics().empty());
}

TEST_F (AmbrelProcessorStateTest, HostileStatesAreRefusedOrClampedAndTheInstrumentKeepsPlaying)
{
    AmbrelProcessor processor;
    fill (processor);
    processor.prepareToPlay (44100.0, 512);
    const auto good = saveState (processor);
    const auto goodXml = stateXml (good);
    const Snapshot before (processor);
    // Baseline: the filled patch must be audible before any hostile state is tried.
    ASSERT_GT (peakOfChord (processor), 0.001f);

    using Edit = std::function<void (juce::XmlElement&)>;
    const auto edited = [&goodXml] (const Edit& edit)
    {
        auto copy = std::make_unique<juce::XmlElement> (*goodXml);
        edit (*copy);
        return wrap (*copy);
    };
    const auto withBytes = [&good] (std::function<void (juce::MemoryBlock&)> change)
    {
        auto copy = good;
        change (copy);
        return copy;
    };
    // Overwrites the little-endian length field that follows the 4-byte magic.
    const auto setLength = [] (juce::MemoryBlock& block, juce::uint32 length)
    {
        const auto le = juce::ByteOrder::swapIfBigEndian (length);
        block.copyFrom (&le, 4, 4);
    };
    // The first zone of the good state is the kick at index 0.
    const auto firstZone = [] (juce::XmlElement& xml) { return xml.getChildByName ("SAMPLER_ZONES")->getFirstChildElement(); };
    const auto param = [] (juce::XmlElement& xml, const char* id)
    {
        return xml.getChildByAttribute ("id", id);
    };
    const auto header = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

    struct Case
    {
        juce::String what;
        juce::MemoryBlock hostile;
        // The state the hostile one amounts to once clamped; none when it must be refused outright.
        std::optional<juce::MemoryBlock> clampedTo;
    };
    const Case cases[] {
        { "empty", {}, {} },
        { "header only", withBytes ([] (auto& b) { b.setSize (8); }), {} },
        { "wrong magic", withBytes ([] (auto& b) { static_cast<char*> (b.getData())[0] = 'X'; }), {} },
        { "length 0", withBytes ([&] (auto& b) { setLength (b, 0); }), {} },
        { "negative length", withBytes ([&] (auto& b) { setLength (b, 0xfffffff0u); }), {} },
        { "length beyond the data, text cut", withBytes ([] (auto& b) { b.setSize (b.getSize() / 2); }), {} },
        { "length shorter than the text", withBytes ([&] (auto& b) { setLength (b, (juce::uint32) b.getSize() / 2); }), {} },
        { "not XML", stateBlobOf ("\x01\x02 garbage"), {} },
        { "other root", edited ([] (auto& x) { x.setTagName ("VST3PluginState"); }), {} },
        { "deep nesting", stateBlobOf (header + juce::String::repeatedString ("<Parameters>", 200000)), {} },
        { "entity declarations",
          stateBlobOf (header + "<!DOCTYPE Parameters [<!ENTITY a \"&xa;&xa;\">]><Parameters veskCurrentPreset=\"&a;\"/>"), {} },
        { "non-finite and non-numeric parameter values",
          edited ([&] (auto& x)
          {
              param (x, "GAIN")->setAttribute ("value", "nan");
              param (x, "DETUNE")->setAttribute ("value", "inf");
              param (x, "OSC_MIX")->setAttribute ("value", "1e999");
              param (x, "SUSTAIN")->setAttribute ("value", "loud");
          }),
          good },
        { "out-of-range parameter values",
          edited ([&] (auto& x)
          {
              param (x, "GAIN")->setAttribute ("value", 7.0);
              param (x, "OSC2_PITCH")->setAttribute ("value", -1.0e9);
              param (x, "UNISON_VOICES")->setAttribute ("value", 99);
          }),
          edited ([&] (auto& x)
          {
              // The clamped state these values amount to: each out-of-range value lands on its end
              // of the range, 7 on 1, -1e9 on -24 and 99 on 6.
              param (x, "GAIN")->setAttribute ("value", 1.0);
              param (x, "OSC2_PITCH")->setAttribute ("value", -24.0);
              param (x, "UNISON_VOICES")->setAttribute ("value", 6);
          }) },
        { "thousands of unknown and repeated parameters",
          stateBlobOf (goodXml->toString (juce::XmlElement::TextFormat().singleLine())
                        .replace ("</Parameters>", juce::String::repeatedString ("<PARAM id=\"GAIN\" value=\"0.1\"/><PARAM id=\"JUNK\"/>"
                                                                                 "<FOO id=\"DETUNE\" value=\"1\"/>", 40000)
                                                       + "</Parameters>")),
          good },
        { "huge key ranges",
          edited ([&] (auto& x)
          {
              firstZone (x)->setAttribute ("loKey", "-2147483648");
              firstZone (x)->setAttribute ("hiKey", "2147483647");
              firstZone (x)->setAttribute ("rootNote", "99999999999");
          }),
          edited ([&] (auto& x)
          {
              // Keys out of MIDI range clamp to 0 and 127, and the overflowing root note to 127.
              firstZone (x)->setAttribute ("loKey", 0);
              firstZone (x)->setAttribute ("hiKey", 127);
              firstZone (x)->setAttribute ("rootNote", 127);
          }) },
        { "thousands of zones",
          edited ([] (auto& x)
          {
              auto* list = x.getChildByName ("SAMPLER_ZONES");
              for (int i = 0; i < 20000; ++i)
                  list->createNewChildElement ("ZONE")->setAttribute ("filePath", "/missing/" + juce::String (i) + ".wav");
          }),
          edited ([] (auto& x)
          {
              auto* list = x.getChildByName ("SAMPLER_ZONES");
              // Starting from fill's two zones, the expected list grows until it holds exactly
              // ZoneXml::maxZones entries, so only the first maxZones of the 20002 are kept.
              for (int i = 0; list->getNumChildElements() < ZoneXml::maxZones; ++i)
                  list->createNewChildElement ("ZONE")->setAttribute ("filePath", "/missing/" + juce::String (i) + ".wav");
          }) },
        { "garbage harmonics",
          edited ([] (auto& x)
          {
              x.getChildByName ("RESYNTH")->setAttribute ("harmonics", "nan,-inf,abc,,7," + juce::String::repeatedString ("0.25,", 5000));
          }),
          edited ([] (auto& x)
          {
              // The empty field is dropped, the three non-finite or unreadable values become 0, 7
              // stays, and the list stops at 64 values: 4 plus only 60 of the 5000 repeats.
              x.getChildByName ("RESYNTH")->setAttribute ("harmonics", "0.0000,0.0000,0.0000,7.0000" + juce::String::repeatedString (",0.2500", 60));
          }) },
    };

    for (const auto& c : cases)
    {
        std::optional<Snapshot> expected;
        // The expected snapshot comes from restoring the clamped equivalent; the good state is
        // then put back so the hostile restore starts from the same place as before.
        if (c.clampedTo.has_value())
        {
            restoreState (processor, *c.clampedTo);
            expected.emplace (processor);
            restoreState (processor, good);
        }

        restoreState (processor, c.hostile);
        expectSame (Snapshot (processor), expected.value_or (before), c.what);
        if (! c.clampedTo.has_value())
        {
            // A refused state must leave the processor untouched down to the bytes it saves.
            EXPECT_EQ (saveState (processor), good) << c.what;
        }

        const auto peak = peakOfChord (processor);
        EXPECT_GT (peak, 0.001f) << c.what;
        // Whatever was restored, the chord must stay audible and under 4.
        EXPECT_LE (peak, 4.0f) << c.what;
        // Resets to the good state so each case starts from the same state.
        restoreState (processor, good);
    }
}

// A state that is cut short, or whole but holding no parameter of ours, says nothing: the kit the
// user loaded, its name and every parameter stay, and it still plays.
TEST_F (AmbrelProcessorStateTest, ALoadedDrumKitSurvivesStatesThatSayNothing)
{
    AmbrelProcessor processor;
    int mapped = 0, skipped = 0;
    processor.loadDrumKit (rockKit.getFullPathName(), mapped, skipped);
    ASSERT_GT (mapped, 0);
    // Loading a kit switches the engine to drum mode, which every state below must leave in place.
    ASSERT_EQ (processor.parameters.getRawParameterValue ("MODE")->load(), (float) EngineMode::Drum);
    processor.presetManager.currentPresetName = "Kit - Rock";
    processor.prepareToPlay (44100.0, 512);
    ASSERT_GT (peakOfKick (processor), 0.05f);
    const auto kit = saveState (processor);
    const Snapshot before (processor);

    AmbrelProcessor fresh;
    const auto plain = saveState (fresh);
    // The text between the 8-byte header and the trailing zero.
    const auto plainText = juce::String::fromUTF8 (static_cast<const char*> (plain.getData()) + 8, (int) plain.getSize() - 9);
    // Takes the first bytes of the plain blob, header included, so small counts cut into the
    // header itself.
    const auto cut = [&plain] (size_t bytes) { return juce::MemoryBlock (plain.getData(), bytes); };
    const auto header = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ");
    // Where the root's opening tag ends and the first parameter starts, the point where padding is
    // inserted.
    const auto rootEnd = plainText.indexOf ("<PARAM");
    // Whole, well-formed and otherwise valid, with a child the restore drops that takes the text to the cap.
    const auto padded = [&] (int textBytes)
    {
        // The 11 bytes subtracted are the 8 of <PAD x=" plus the 3 of "/>, so the whole text comes
        // to exactly textBytes bytes.
        const auto padding = juce::String::repeatedString ("x", textBytes - (int) plainText.getNumBytesAsUTF8() - 11);
        return stateBlobOf (plainText.substring (0, rootEnd) + "<PAD x=\"" + padding + "\"/>" + plainText.substring (rootEnd));
    };
    juce::MemoryOutputStream unknown;
    unknown << header << "<Parameters veskCurrentPreset=\"Unknown\">";
    // Keeps adding parameters the processor does not know until the text is within 64 bytes of the
    // cap, then closes the root.
    for (int i = 0; unknown.getDataSize() < (size_t) StateBlob::maximumTextBytes - 64; ++i)
        unknown << "<PARAM id=\"OTHER_" << i << "\" value=\"1\"/>";
    unknown << "</Parameters>";

    const struct
    {
        const char* what;
        juce::MemoryBlock state;
    } cases[] {
        { "cut just after its root tag", cut (58) },
        { "cut inside the root's preset name", cut (8 + (size_t) plainText.indexOf ("Init") + 2) },
        { "cut before its root's end tag", cut (plain.getSize() - 1 - std::strlen ("</Parameters>")) },
        { "cut inside its root's end tag", cut (plain.getSize() - 2) },
        { "zones and a name but no parameter",
          stateBlobOf (header + "<Parameters veskCurrentPreset=\"Other\"><SAMPLER_ZONES><ZONE filePath=\"/a.wav\"/></SAMPLER_ZONES></Parameters>") },
        { "a parameter without its value", stateBlobOf (header + "<Parameters><PARAM id=\"GAIN\"/></Parameters>") },
        { "closed by another end tag",
          stateBlobOf (plainText.substring (0, plainText.lastIndexOf ("</Parameters>")) + "</Other>") },
        { "8 MB of unknown parameters", stateBlobOf (unknown.toString()) },
        { "whole and valid, one byte past the cap", padded (StateBlob::maximumTextBytes + 1) },
    };
    for (const auto& c : cases)
    {
        restoreState (processor, c.state);
        expectSame (Snapshot (processor), before, c.what);
        EXPECT_EQ (saveState (processor), kit) << c.what;
    }

    // Every cut of a saved state, wherever it falls, is refused; the whole text, without its
    // terminating zero, is not.
    std::vector<size_t> acceptedCuts;
    // Every prefix from 0 bytes up to the whole text without its zero; a change of preset name
    // away from the kit's marks a cut that was accepted.
    for (size_t bytes = 0; bytes + 1 < plain.getSize(); ++bytes)
    {
        restoreState (processor, cut (bytes));
        if (processor.presetManager.currentPresetName != before.presetName)
        {
            acceptedCuts.push_back (bytes);
            // Puts the kit back after an accepted cut so the following cuts still start from the
            // kit.
            restoreState (processor, kit);
        }
    }
    EXPECT_EQ (acceptedCuts, std::vector<size_t> {});
    // The whole text without its terminating zero is accepted: the name becomes the fresh state's
    // Init.
    restoreState (processor, cut (plain.getSize() - 1));
    EXPECT_EQ (processor.presetManager.currentPresetName, "Init");
    restoreState (processor, kit);
    // A padded text of exactly the cap is accepted, where one byte more was refused above.
    restoreState (processor, padded (StateBlob::maximumTextBytes));
    EXPECT_EQ (processor.presetManager.currentPresetName, "Init");

    restoreState (processor, kit);
    // After every refusal and restore, the kit must still have its samples and sound.
    EXPECT_GT (peakOfKick (processor), 0.05f);
}

TEST_F (AmbrelProcessorStateTest, ZoneEditsRacingStateSavesAndRestoresStayConsistent)
{
    AmbrelProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    const auto kick = rockKit.getChildFile ("Kick-Hard.wav").getFullPathName();

    // Two states to alternate between: two zones on the tone, and none.
    AmbrelProcessor source;
    ASSERT_EQ (source.addZoneFromFile (tone.getFullPathName(), 40, 50, 45), 0);
    ASSERT_EQ (source.addZoneFromFile (tone.getFullPathName(), 51, 60, 55), 1);
    const auto twoZones = saveState (source);
    source.clearZones();
    const auto noZones = saveState (source);

    std::atomic<bool> finished { false };
    std::atomic<int> malformedSaves { 0 };
    std::atomic<bool> audioFinite { true };

    // Alternates a note-on and a note-off on key 45 each block, a key the two-zone state maps (40
    // to 50), and checks every output sample for finiteness.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int block = 0; ! finished.load(); ++block)
        {
            midi.clear();
            midi.addEvent (block % 2 == 0 ? juce::MidiMessage::noteOn (1, 45, 0.8f) : juce::MidiMessage::noteOff (1, 45), 0);
            processor.processBlock (buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        audioFinite = false;
        }
    });

    std::thread host ([&]
    {
        for (int round = 0; round < 100; ++round)
        {
            // Each save must parse with a single zone list whose entries all name .wav files,
            // since every path used in this test is one; a torn list would show up as an extra
            // list or a broken path.
            const auto xml = stateXml (saveState (processor));
            int zoneLists = 0;
            for (auto* list : xml->getChildWithTagNameIterator ("SAMPLER_ZONES"))
            {
                ++zoneLists;
                for (auto* zone : list->getChildIterator())
                    if (! zone->getStringAttribute ("filePath").endsWith (".wav"))
                        ++malformedSaves;
            }
            if (zoneLists != 1)
                ++malformedSaves;
            // Alternating restores swap the zone list while the main thread edits it and the audio
            // thread plays it.
            restoreState (processor, round % 2 == 0 ? twoZones : noZones);
        }
    });

    for (int round = 0; round < 100; ++round)
    {
        processor.addZoneFromFile (round % 3 == 0 ? kick : tone.getFullPathName(), 30 + round % 20, 40 + round % 20, 36);
        SampleZone zone;
        zone.filePath = tone.getFullPathName();
        // Keys run from 0 to 99 over the rounds, so updates move zone 0 across much of the range.
        zone.loKey = zone.hiKey = zone.rootNote = round;
        processor.updateZone (0, zone);
        processor.getMappedNotes();
        processor.getZonesForNote (45);
        // Every fourth round removes a zone, so the list shrinks as well as grows during the race.
        if (round % 4 == 3)
            processor.removeZone (0);
    }
    // The host thread is joined before finished is set, so audio keeps playing through every save
    // and restore.
    host.join();
    finished = true;
    audio.join();

    EXPECT_EQ (malformedSaves.load(), 0);
    EXPECT_TRUE (audioFinite.load());

    // Once the threads are done, the latest restore is what the processor holds.
    restoreState (processor, twoZones);
    EXPECT_EQ (zoneListText (processor),
               stateXml (twoZones)->getChildByName ("SAMPLER_ZONES")->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}
