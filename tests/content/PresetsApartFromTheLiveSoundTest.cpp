/*
 * Checks that building the instrument library and importing drum kits write their presets without
 * touching the processor's live state. The first test gives the processor a user sound and runs
 * both imports. It then compares the saved state byte for byte and rebuilds each preset on the
 * live parameter tree, requiring identical file text. A fixture keeps a render thread holding a
 * chord and a host thread restoring two states in turn and reading each one back. While those
 * threads run, a test drives the library job or eight kit imports on the message thread.
 * Afterwards no read may differ from the state restored last, and no block past the attack may
 * fall near silence.
 */
#include "content/DrumGizmoFixture.h"
#include "content/DrumGizmoKit.h"
#include "content/InstrumentCategories.h"
#include "content/InstrumentLibrary.h"
#include "content/InstrumentLibraryJob.h"
#include "engine/common/PlainParameters.h"
#include "engine/processor/AmbrelProcessor.h"
#include "support/MessagePump.h"
#include "support/OfflineRender.h"
#include "support/SampleFixtures.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The instrument library and the kit import write presets while the user plays and the host saves and
// restores the state on threads of its own: none of them may see or change anything of the user's sound.
namespace
{
    // Reads back the text of a saved preset file by name, so tests compare exactly what a save
    // wrote; a missing file gives an empty string.
    juce::String presetText (const juce::String& name)
    {
        return PresetManager::getPresetsFolder().getChildFile (name + ".xml").loadFileAsString();
    }

    // What a host finds in a state: the parts the library and the kit import used to overwrite.
    struct Sound
    {
        // -1 stays when a blob can't be parsed, so a failed read never equals a restored sound,
        // whose MODE hostState sets to 0.
        int mode = -1;
        float cutoff = 0.0f;
        juce::String presetName;
        juce::StringArray zonePaths;

        // Exact float equality on cutoff holds because every expected Sound is itself read back
        // through soundIn from the processor, not taken from the value written into hostState.
        bool operator== (const Sound& other) const
        {
            return mode == other.mode && cutoff == other.cutoff && presetName == other.presetName && zonePaths == other.zonePaths;
        }
    };

    // Scans the PARAM children for a matching id and returns its value attribute, or -1 when no
    // child has that id.
    float paramValue (const juce::XmlElement& state, const juce::String& id)
    {
        for (const auto* param : state.getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return (float) param->getDoubleAttribute ("value");
        return -1.0f;
    }

    // Decodes a getStateInformation blob into the fields checked here; a blob that doesn't parse
    // gives a default Sound.
    Sound soundIn (const juce::MemoryBlock& blob)
    {
        Sound sound;
        const auto state = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        if (state == nullptr)
            return sound;
        // MODE is rounded because the tree stores it as a float: 0.0 gives 0, and a missing MODE
        // (-1.0) gives -1.
        sound.mode = juce::roundToInt (paramValue (*state, "MODE"));
        sound.cutoff = paramValue (*state, "FILTER_CUTOFF");
        sound.presetName = state->getStringAttribute ("veskCurrentPreset");
        // Zone paths are kept in order, so a reordered zone list also counts as a different sound.
        if (const auto* zones = state->getChildByName ("SAMPLER_ZONES"))
            for (const auto* zone : zones->getChildIterator())
                sound.zonePaths.add (zone->getStringAttribute ("filePath"));
        return sound;
    }

    juce::MemoryBlock stateOf (AmbrelProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    // A synth patch as a host stored it: its own cutoff, preset name and one zone (a file that need not exist).
    juce::MemoryBlock hostState (AmbrelProcessor& processor, float cutoff, const juce::String& presetName)
    {
        // Starts from the processor's own current state, so every other parameter and element
        // stays as the processor writes it, and only cutoff, MODE, preset name and zones change.
        const auto blob = stateOf (processor);
        auto state = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        for (auto* param : state->getChildWithTagNameIterator ("PARAM"))
        {
            if (param->getStringAttribute ("id") == "FILTER_CUTOFF")
                param->setAttribute ("value", cutoff);
            // Both host states get MODE 0, so they differ only in cutoff, preset name and zone
            // path.
            if (param->getStringAttribute ("id") == "MODE")
                param->setAttribute ("value", 0);
        }
        state->setAttribute ("veskCurrentPreset", presetName);
        // Relies on the state already holding a SAMPLER_ZONES element. The single zone that
        // replaces its children spans key 60 alone and velocities 1..127, with a path built from
        // the preset name, e.g. /nowhere/Lead - Mine.wav.
        auto* zones = state->getChildByName ("SAMPLER_ZONES");
        zones->deleteAllChildElements();
        auto* zone = zones->createNewChildElement ("ZONE");
        zone->setAttribute ("filePath", "/nowhere/" + presetName + ".wav");
        for (const auto* attribute : { "rootNote", "loKey", "hiKey" })
            zone->setAttribute (attribute, 60);
        zone->setAttribute ("loVel", 1);
        zone->setAttribute ("hiVel", 127);
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*state, result);
        return result;
    }

    // Writes an SFZ whose one region covers keys 48..72 over c4.wav beside it. The sample is
    // written only once per folder, so every instrument in a pack shares one file.
    void writeInstrument (const juce::File& sfz)
    {
        sfz.getParentDirectory().createDirectory();
        const auto sample = sfz.getSiblingFile ("c4.wav");
        if (! sample.existsAsFile())
            testing_support::writeWav (sample, testing_support::makeSine (261.63, 44100.0, 4410), 44100.0);
        // replaceWithText overwrites, so rerunning against an existing instruments folder leaves
        // the same SFZ text.
        sfz.replaceWithText ("<region> sample=c4.wav lokey=48 hikey=72 pitch_keycenter=60\n");
    }

    // A kit of kick, snare and closed hat from GMRockKit, in the pack folder.
    void writeRockKit (const juce::File& pack)
    {
        using namespace drumgizmo_fixture;
        // Each of the three pieces is copied into the pack's kit/pieces/samples folder, and
        // Rock.xml then lists one simple instrument per piece.
        for (const auto* name : { "Kick-Hard", "Snare-Hard", "HatClosed-Hard" })
            copyRockKitSample (juce::String (name) + ".wav", pack.getChildFile ("kit/pieces/samples/" + juce::String (name) + ".wav"));
        writeKit (pack.getChildFile ("kit/Rock.xml"), { simpleInstrument ("Kick-Hard", "pieces"), simpleInstrument ("Snare-Hard", "pieces"),
                                                        simpleInstrument ("HatClosed-Hard", "pieces") });
    }

    // The user's sound as a host leaves it: restored from a state (whose values the tree holds as text),
    // then a knob turned, with harmonics of its own.
    void giveTheUserASound (AmbrelProcessor& processor)
    {
        // Cutoff 3000 and the name Lead - Mine mark the user's sound so it can't be confused with
        // anything an import writes.
        const auto restored = hostState (processor, 3000.0f, "Lead - Mine");
        processor.setStateInformation (restored.getData(), (int) restored.getSize());
        // Knobs turned after the restore leave the tree holding values the restored blob didn't
        // have, so the saved state reflects live edits as well as a load.
        PlainParameters::set (processor.parameters, "REVERB_SIZE", 0.7f);
        PlainParameters::set (processor.parameters, "ATTACK", 0.5f);
        // Harmonics are set through a processor method rather than a tree parameter.
        processor.setHarmonics ({ 1.0f, 0.5f, 0.25f });
    }

    // The preset file the live tree wrote for these zones and values when the imports still made their
    // presets on it (and put the user's sound back afterwards).
    juce::String writtenOnTheLiveTree (AmbrelProcessor& processor, std::vector<SampleZone> zones,
                                       const std::function<void (juce::AudioProcessorValueTreeState&)>& setValues,
                                       bool distributable, const juce::String& source)
    {
        {
            // Replaces the live zone list while holding zoneListLock, so the swap doesn't overlap
            // anything else holding that lock.
            const juce::ScopedLock lock (processor.zoneListLock);
            processor.zones = std::move (zones);
        }
        setValues (processor.parameters);
        // Saves under one fixed name and returns its file text. The caller compares this text with
        // an import's preset that has a different name, so the file text must not depend on the
        // preset name.
        EXPECT_TRUE (processor.presetManager.saveProtectedPreset ("On The Live Tree", distributable, source).wasOk());
        return presetText ("On The Live Tree");
    }

    // Two checks in one test: the imports leave the saved state byte-for-byte unchanged, and each
    // preset they wrote matches, text for text, the one the live tree writes for the same zones
    // and values.
    TEST (PresetsApartFromTheLiveSound, AreTheFilesTheLiveTreeWrote)
    {
        AmbrelProcessor processor;
        giveTheUserASound (processor);
        const auto instruments = AmbrelProcessor::getInstrumentsFolder();
        const auto sfz = instruments.getChildFile ("Winds/hornpipe.sfz");
        writeInstrument (sfz);
        // The readme's licence line is what scanPackLicence reads below for the distributable flag
        // and source URL passed to the reference save.
        instruments.getChildFile ("Winds/readme.txt").replaceWithText ("CC BY-NC https://example.org/winds");
        writeRockKit (instruments.getChildFile ("RockPack"));

        // Captured before either import, so any change they make to the live state shows up as a
        // byte difference.
        const auto userState = stateOf (processor);
        InstrumentLibrary (processor, { instruments }).build();
        // An empty return means the import succeeded. The distributable flag false and the source
        // URL are passed unchanged to the kit's reference save below.
        ASSERT_EQ (processor.importDrumGizmoKit ("RockPack", "Rock Pack", false, "https://example.org/rock.zip"), "");
        EXPECT_EQ (stateOf (processor), userState);
        const auto library = presetText ("Brass - French Horn"), kit = presetText ("Drums - Rock Pack");
        ASSERT_TRUE (library.contains ("veskProtected")) << library;
        ASSERT_TRUE (kit.contains ("veskProtected")) << kit;

        // From here the live tree is driven by hand to build the reference files; this changes the
        // processor's state, which is why userState was compared first.
        std::vector<SampleZone> parsed;
        ASSERT_TRUE (processor.parseSfz (sfz, parsed));
        const auto licence = InstrumentLibrary::scanPackLicence (sfz, instruments);
        const auto planned = InstrumentCategories::presetsFor ("/winds/hornpipe.sfz", "hornpipe", "hornpipe");
        // Exactly one planned preset is required, because planned[0]'s mix supplies the values
        // compared with the library's Brass - French Horn preset.
        ASSERT_EQ (planned.size(), 1u);
        EXPECT_EQ (library, writtenOnTheLiveTree (processor, parsed, [&] (juce::AudioProcessorValueTreeState& tree)
        {
            for (const auto& [id, value] : InstrumentLibrary::presetValues (planned[0].mix))
                PlainParameters::set (tree, id, value);
        }, licence.distributable, licence.sourceUrl));

        // Restores the user's sound and repeats the knob turns of giveTheUserASound, so the kit's
        // reference is written over the same live values the kit import ran with.
        processor.setStateInformation (userState.getData(), (int) userState.getSize());
        PlainParameters::set (processor.parameters, "REVERB_SIZE", 0.7f);
        PlainParameters::set (processor.parameters, "ATTACK", 0.5f);
        int mapped = 0, skipped = 0;
        // mapped and skipped are out-counts left unchecked; the three kit pieces must give exactly
        // three zones.
        const auto kitZones = parseDrumGizmoKit (*DrumGizmoKit::find (instruments.getChildFile ("RockPack")), processor.formatManager,
                                                 mapped, skipped, instruments.getChildFile ("RockPack"));
        ASSERT_EQ (kitZones.size(), 3u);
        EXPECT_EQ (kit, writtenOnTheLiveTree (processor, kitZones, [&] (juce::AudioProcessorValueTreeState& tree)
        {
            // Sample-mode defaults first, then MODE 2; the equality check requires the kit
            // import's preset to carry these same values.
            processor.applySampleModeDefaults();
            PlainParameters::set (tree, "MODE", 2.0f);
        }, false, "https://example.org/rock.zip"));
    }

    // A host at work while an import runs: a render thread holds a chord, a host thread restores two
    // states in turn and reads the state back after each.
    class LiveSoundDuringImports : public ::testing::Test
    {
    protected:
        // Size of every rendered block, and the size passed to prepareToPlay.
        static constexpr int blockSize = 512;
        // Blocks skipped before the quietest peak is tracked, so the chord's attack ramp doesn't
        // count as a dropout; SetUp waits until more than this many have rendered.
        static constexpr int attackBlocks = 40;

        void SetUp() override
        {
            // Both states are built from the processor's default state before any thread starts.
            states = { hostState (processor, 3000.0f, "Lead - Mine"), hostState (processor, 5000.0f, "Lead - Host") };
            for (const auto& state : states)
            {
                processor.setStateInformation (state.getData(), (int) state.getSize());
                // Each expected Sound is read back after its restore rather than decoded from the
                // blob, so whatever the processor changes on load is already in it; every later
                // read is compared against these.
                expected.push_back (soundIn (stateOf (processor)));
            }
            // Prepared after the two setup restores, so playback starts on the second state while
            // the host thread begins with the first.
            processor.prepareToPlay (44100.0, blockSize);
            render = std::thread ([this] { holdAChord(); });
            host = std::thread ([this] { saveAndRestore(); });
            // Waits until the chord is past its attack and the host has restored more than twice,
            // so each test starts with both threads busy; if this assertion fails, TearDown still
            // joins the threads.
            ASSERT_TRUE (pumpMessagesUntil ([this] { return renderedBlocks > attackBlocks && restores > 2; }));
        }

        void TearDown() override
        {
            stopThreads();
        }

        // running is cleared before joining, and each loop checks it once per pass, so a join
        // waits for at most one block or one restore with its three reads. Called again from
        // TearDown, it finds the threads no longer joinable and does nothing.
        void stopThreads()
        {
            running = false;
            if (render.joinable())
                render.join();
            if (host.joinable())
                host.join();
        }

        void holdAChord()
        {
            // The three note-ons go into the first block only; clearing midi after that block
            // leaves the notes held for every later block.
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            for (const auto note : { 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
            while (running)
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
                midi.clear();
                // Only blocks after attackBlocks can lower quietestBlock; a load followed by a
                // store is enough because only this thread writes it.
                if (++renderedBlocks > attackBlocks)
                    quietestBlock = std::min (quietestBlock.load(), testing_support::peakOf (buffer));
                // The 2 ms pause between blocks means the 40 attack blocks take at least 80 ms.
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        }

        void saveAndRestore()
        {
            for (size_t turn = 0; running; ++turn)
            {
                // Alternates the two states: turn 0 restores states[0], turn 1 states[1], turn 2
                // states[0] again.
                const auto index = turn % states.size();
                processor.setStateInformation (states[index].getData(), (int) states[index].getSize());
                // Set only after setStateInformation returns, so once the threads stop it names
                // the state that must remain.
                lastRestored = (int) index;
                ++restores;
                // Three reads per restore, each compared with the sound expected for that index; a
                // mismatch means something else changed the state between the restore and the
                // read.
                for (int read = 0; read < 3; ++read)
                {
                    ++reads;
                    if (! (soundIn (stateOf (processor)) == expected[index]))
                        ++wrongReads;
                }
            }
        }

        // After the import: the chord sounded throughout, every read was the state restored last, and
        // that state is what remains.
        void expectTheUsersSoundThroughout (int restoresBefore)
        {
            // Taken before the threads stop, so it counts only restores that overlapped the
            // import.
            const auto restoresDuringImport = restores - restoresBefore;
            stopThreads();
            EXPECT_GT (restoresDuringImport, 0);
            EXPECT_EQ (wrongReads, 0) << "of " << reads;
            // A peak above 0.02 in every block past the attack means the chord never dropped out
            // while the import ran.
            EXPECT_GT (quietestBlock.load(), 0.02f);
            // Checked after both threads have stopped, so the state no longer changes and must
            // equal the one restored last.
            EXPECT_TRUE (soundIn (stateOf (processor)) == expected[(size_t) lastRestored.load()]);
        }

        // Members initialise in declaration order, so instruments and processor exist before SetUp
        // builds states from the processor.
        const juce::File instruments = AmbrelProcessor::getInstrumentsFolder();
        AmbrelProcessor processor;
        std::vector<juce::MemoryBlock> states;
        std::vector<Sound> expected;
        std::thread render, host;
        std::atomic<bool> running { true };
        // Atomic because the render thread, the host thread and the test's own thread all read or
        // write these counters.
        std::atomic<int> renderedBlocks { 0 }, restores { 0 }, reads { 0 }, wrongReads { 0 }, lastRestored { 0 };
        // Starts far above any real peak, so the first measured block sets it.
        std::atomic<float> quietestBlock { 1.0e9f };
    };

    TEST_F (LiveSoundDuringImports, TheLibraryOfSeveralPacksLeavesItAlone)
    {
        // 6 packs × 20 instruments gives 120 SFZ files for the library job to read.
        constexpr int packs = 6, instrumentsPerPack = 20;
        for (int pack = 0; pack < packs; ++pack)
            for (int i = 0; i < instrumentsPerPack; ++i)
                writeInstrument (instruments.getChildFile ("Pack " + juce::String (pack) + "/Tone " + juce::String (pack) + " "
                                                           + juce::String (i) + ".sfz"));

        const auto restoresBefore = restores.load();
        bool finished = false;
        InstrumentLibraryJob job (processor);
        // Completion is seen only through the callback setting finished, which pumpMessagesUntil
        // polls up to its 120000 limit.
        job.start ([&] { finished = true; });
        ASSERT_TRUE (pumpMessagesUntil ([&] { return finished; }, 120000));
        expectTheUsersSoundThroughout (restoresBefore);
        // The last instrument of the last pack got its own preset, pointing at that pack's shared
        // sample.
        EXPECT_TRUE (presetText ("Sampled - Tone 5 19").contains ("Pack 5/c4.wav"));
    }

    TEST_F (LiveSoundDuringImports, KitImportsLeaveItAlone)
    {
        // Eight kits are imported one after another on this thread, with pumpMessagesFor (20)
        // between them so queued messages are handled while the host thread keeps restoring.
        constexpr int kits = 8;
        for (int kit = 0; kit < kits; ++kit)
            writeRockKit (instruments.getChildFile ("Kit" + juce::String (kit)));

        const auto restoresBefore = restores.load();
        for (int kit = 0; kit < kits; ++kit)
        {
            // Imported as distributable with no source URL; an empty return means success.
            EXPECT_EQ (processor.importDrumGizmoKit ("Kit" + juce::String (kit), "Kit " + juce::String (kit), true, {}), "");
            pumpMessagesFor (20);
        }
        expectTheUsersSoundThroughout (restoresBefore);
        // The last kit's preset must refer to its snare sample.
        EXPECT_TRUE (presetText ("Drums - Kit 7").contains ("Snare-Hard.wav"));
    }
}
