/*
 * Tests the processor's sample zones: adding files as zones, clamping keys, gains and pans, and
 * what plays while a background loader fills the sampler. The fixture puts a processor in sampler
 * mode, prepared at 48 kHz with 480-sample blocks. Tests map kit files or written test tones, wait
 * for the loader's outcomes or its one loaded sound, then render notes offline and measure peak,
 * pitch and length. Other cases edit, rebuild or clear zones during a load or under a held note.
 * That note must keep sounding and then release without allocating, its retired sound swept later
 * on the message thread. The rest check truncated, oversized, surround and compressed files.
 */
#include "engine/processor/AmbrelProcessor.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/Mp3Fixtures.h"
#include "support/OfflineRender.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace testing_support;
using Outcome = SampleLoader::Outcome;

namespace
{
    // Kit folder at a fixed system path; the tests that map or load from it need its WAV files
    // present.
    const juce::File rockKit ("/usr/share/hydrogen/data/drumkits/GMRockKit");

    void setMode (AmbrelProcessor& processor, EngineMode mode)
    {
        testing_support::setRawParameter (processor.parameters, "MODE", (float) mode);
    }

    // Finished only when the loader reports one outcome per zone and none is still pending; a
    // count mismatch reads as unfinished.
    bool loadFinished (const AmbrelProcessor& processor, size_t zoneCount)
    {
        const auto outcomes = processor.getSampleLoader().getOutcomes();
        return outcomes.size() == zoneCount
               && std::none_of (outcomes.begin(), outcomes.end(), [] (Outcome o) { return o == Outcome::pending; });
    }

    // Peak of every block of a render, with a note event at its start.
    std::vector<float> blockPeaks (const juce::AudioBuffer<float>& audio, int blockSize)
    {
        // Only whole blocks are measured and a trailing partial block is dropped: 9600 samples in
        // 960-sample blocks give ten peaks.
        std::vector<float> peaks;
        for (int start = 0; start + blockSize <= audio.getNumSamples(); start += blockSize)
            peaks.push_back (peakOf (audio, start, blockSize));
        return peaks;
    }

    MidiForBlock noteAtStart (const juce::MidiMessage& message)
    {
        // The message is captured by value, so the returned callback outlives its argument.
        return [message] (juce::MidiBuffer& midi, int start, int)
        {
            if (start == 0)
                midi.addEvent (message, 0);
        };
    }

    float peakOfNote (AmbrelProcessor& processor, int note)
    {
        // Twenty 480-sample blocks at 48 kHz: full-velocity note at sample 0, all notes off at
        // 4800, and only the first 4800 samples, before any release, are measured.
        const auto result = renderOffline (processor, 2, 9600, 480, [note] (juce::MidiBuffer& midi, int start, int)
        {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
            if (start == 4800)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        });
        return peakOf (result.audio, 0, 4800);
    }

    class AmbrelProcessorZonesTest : public ::testing::Test
    {
    protected:
        // Every test starts in sampler mode, prepared, with no zone yet.
        AmbrelProcessorZonesTest()
        {
            setMode (processor, EngineMode::Sampler);
            processor.prepareToPlay (48000.0, 480);
        }

        // Every kit sample on its own key from the first one up.
        void mapKit (int firstKey)
        {
            // Keys rise by one per file from firstKey and stop at 127, so any further files all
            // share key 127.
            int key = firstKey;
            for (const auto& file : rockKit.findChildFiles (juce::File::findFiles, false, "*.wav"))
            {
                SampleZone zone;
                zone.filePath = file.getFullPathName();
                zone.name = file.getFileNameWithoutExtension();
                zone.loKey = zone.hiKey = zone.rootNote = juce::jmin (key++, 127);
                processor.zones.push_back (zone);
            }
        }

        AmbrelProcessor processor;
    };
}

TEST_F (AmbrelProcessorZonesTest, AddingAFileMakesANamedZoneThatPlays)
{
    TempFolder folder;
    const auto text = folder.child ("notes.txt");
    text.replaceWithText ("not audio");
    // A file that isn't audio and a bare name without a folder are both refused with -1 and leave
    // no zone.
    EXPECT_EQ (processor.addZoneFromFile (text.getFullPathName(), 36, 36, 36), -1);
    EXPECT_EQ (processor.addZoneFromFile ("Kick-Hard.wav", 36, 36, 36), -1);
    EXPECT_TRUE (processor.zones.empty());
    EXPECT_FALSE (processor.hasZones);

    const auto kick = rockKit.getChildFile ("Kick-Hard.wav");
    // Returns the new zone's index.
    ASSERT_EQ (processor.addZoneFromFile (kick.getFullPathName(), 36, 20, 36), 0);
    ASSERT_EQ (processor.zones.size(), 1u);
    EXPECT_EQ (processor.zones[0].name, "Kick-Hard");
    EXPECT_EQ (processor.zones[0].loKey, 36);
    EXPECT_EQ (processor.zones[0].hiKey, 36); // a high key below the low key makes a one-key zone
    EXPECT_TRUE (processor.hasZones);

    // Sound exists only once the background load has finished, so the test waits before playing;
    // the neighbouring key 37 must stay silent.
    ASSERT_TRUE (waitUntil ([this] { return loadFinished (processor, 1); }));
    EXPECT_EQ (peakOfNote (processor, 37), 0.0f);
    EXPECT_GT (peakOfNote (processor, 36), 0.01f);
}

TEST_F (AmbrelProcessorZonesTest, NoteGainsAndIndexChecks)
{
    mapKit (36);
    processor.rebuildSampler();

    // After mapKit(36) the first zone alone covers key 36, and key 20 lies below every zone.
    EXPECT_EQ (processor.getZonesForNote (36), std::vector<int> { 0 });
    EXPECT_TRUE (processor.getZonesForNote (20).empty());

    // Gain is clamped, so 3.0 is stored as 2.0; a key with no zone reports unity gain.
    processor.setNoteGain (36, 3.0f);
    EXPECT_EQ (processor.zones[0].gain, 2.0f);
    EXPECT_EQ (processor.getNoteGain (36), 2.0f);
    EXPECT_EQ (processor.getNoteGain (20), 1.0f);

    const auto count = processor.zones.size();
    // Index -1 and one past the end are ignored by removeZone and updateZone alike, leaving the
    // count unchanged.
    processor.removeZone (-1);
    processor.removeZone ((int) count);
    processor.updateZone ((int) count, SampleZone {});
    EXPECT_EQ (processor.zones.size(), count);

    // Out-of-range keys are clamped into 0..127 and a NaN pan becomes 0; this needs at least two
    // kit files.
    auto hostile = processor.zones[1];
    hostile.loKey = -40;
    hostile.hiKey = 1000;
    hostile.pan = std::numeric_limits<float>::quiet_NaN();
    processor.updateZone (1, hostile);
    EXPECT_EQ (processor.zones[1].loKey, 0);
    EXPECT_EQ (processor.zones[1].hiKey, 127);
    EXPECT_EQ (processor.zones[1].pan, 0.0f);

    processor.removeZone (0);
    EXPECT_EQ (processor.zones.size(), count - 1);
}

TEST_F (AmbrelProcessorZonesTest, ClearingDuringALoadLeavesTheSamplerSilent)
{
    mapKit (36);
    processor.rebuildSampler();
    processor.clearZones(); // stops and joins the loader before it returns

    EXPECT_TRUE (processor.zones.empty());
    EXPECT_FALSE (processor.hasZones);
    // Notes 36, 40 and 60 must all stay silent once the zones are gone.
    for (const auto note : { 36, 40, 60 })
        EXPECT_EQ (peakOfNote (processor, note), 0.0f) << note;
}

TEST_F (AmbrelProcessorZonesTest, RebuildingDuringALoadKeepsOnlyTheNewList)
{
    // A list from key 20 starts loading and is replaced by one from key 80 before it finishes; the
    // wait compares outcomes against the second list's size.
    mapKit (20);
    processor.rebuildSampler();

    processor.zones.clear();
    mapKit (80);
    processor.rebuildSampler();
    ASSERT_TRUE (waitUntil ([this] { return loadFinished (processor, processor.zones.size()); }));

    EXPECT_EQ (peakOfNote (processor, 20), 0.0f); // no stale sound of the first list
    EXPECT_GT (peakOfNote (processor, 80), 0.001f);
}

TEST_F (AmbrelProcessorZonesTest, AHeldNoteSoundsOnAcrossZoneEditsAndStillTailsOffAfterItsRelease)
{
    processor.applySampleModeDefaults(); // release 0.25 s, sustain 1, no effects
    TempFolder folder;
    const auto held = folder.child ("held.wav"), other = folder.child ("other.wav");
    // The held tone lasts 3 s, longer than every render below, so its level stays steady; the
    // other zone is a 0.1 s tone on key 62.
    writeWav (held, makeSine (441.0, 48000.0, 3 * 48000, 0.5f), 48000.0);
    writeWav (other, makeSine (882.0, 48000.0, 4800, 0.5f), 48000.0);
    ASSERT_EQ (processor.addZoneFromFile (held.getFullPathName(), 60, 60, 60), 0);
    ASSERT_EQ (processor.addZoneFromFile (other.getFullPathName(), 62, 62, 62), 1);
    ASSERT_TRUE (waitUntil ([this] { return loadFinished (processor, 2); }));

    // 0.3 s with the note held; the reference level is the peak from sample 9600 on, after the
    // attack.
    const auto start = renderOffline (processor, 2, 14400, 480, noteAtStart (juce::MidiMessage::noteOn (1, 60, 1.0f)));
    const auto level = peakOf (start.audio, 9600);
    ASSERT_GT (level, 0.05f);

    struct Edit { const char* name; std::function<void()> apply; };
    // Applied in order: a gain change on the other zone, removal of the held note's own zone, then
    // a full clear; after each, every 960-sample window must stay within 3% of the level.
    const Edit edits[] {
        { "updateZone of another zone", [this] { auto zone = processor.zones[1]; zone.gain = 0.5f; processor.updateZone (1, zone); } },
        { "removeZone of its own zone", [this] { processor.removeZone (0); } },
        { "clearZones", [this] { processor.clearZones(); } },
    };
    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.name);
        edit.apply();
        ASSERT_TRUE (waitUntil ([this] { return processor.zones.empty() || loadFinished (processor, processor.zones.size()); }));
        for (const auto peak : blockPeaks (renderOffline (processor, 2, 9600, 480).audio, 960))
            EXPECT_NEAR (peak, level, level * 0.03f);
    }
    // The zone list is empty, yet the sound under the held voice is kept as retired instead of
    // being freed.
    EXPECT_EQ (processor.getSampler().getNumSounds(), 0);
    EXPECT_EQ (processor.getSampler().getNumRetiredSounds(), 1); // the held note's sound

    // The release is rendered on a thread of its own, as a host's audio thread would: it lets go of the
    // sound when the voice ends, but neither allocates nor frees.
    std::vector<float> releasePeaks;
    // Starts at 1 so the expectation fails unless the thread stores its counter's result.
    size_t allocations = 1;
    std::thread audioThread ([this, &releasePeaks, &allocations]
    {
        constexpr int blockSize = 480;
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        // Reserved before counting begins, so storing 50 peaks doesn't allocate inside the counted
        // span.
        releasePeaks.reserve (100);
        testing_support::ScopedAllocationCounter counter;
        for (int i = 0; i < 50; ++i)
        {
            midi.clear();
            if (i == 0)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
            processor.processBlock (block, midi);
            releasePeaks.push_back (peakOf (block));
        }
        allocations = counter.count();
    });
    audioThread.join();
    EXPECT_EQ (allocations, 0u);

    // 0.25 s of release is 25 blocks: the level falls through them and is gone after.
    ASSERT_EQ (releasePeaks.size(), 50u);
    EXPECT_GT (releasePeaks[0], level * 0.9f);
    // 0.25 s at 48 kHz is 12000 samples, 25 blocks; block 12 sits near the middle of the fall at
    // about half the level, and by block 30 the output is exactly zero.
    EXPECT_NEAR (releasePeaks[12], level * 0.5f, level * 0.1f);
    EXPECT_LT (releasePeaks[20], releasePeaks[12]);
    EXPECT_EQ (releasePeaks[30], 0.0f);
    // The voice has ended, yet the retired sound remains: freeing it is left to the message
    // thread.
    EXPECT_EQ (processor.getSampler().getNumRetiredSounds(), 1);

    // The sweeping timer runs on the message thread, every 250 ms while something waits.
    for (int i = 0; i < 200 && processor.getSampler().getNumRetiredSounds() > 0; ++i)
        pumpMessagesFor (50);
    // Up to 200 rounds of 50 ms of pumping give the sweep time to run and free the last retired
    // sound.
    EXPECT_EQ (processor.getSampler().getNumRetiredSounds(), 0);
}

TEST_F (AmbrelProcessorZonesTest, AOneShotCymbalRingsToItsEndAcrossARebuild)
{
    const auto crash = rockKit.getChildFile ("Crash-Hard.wav"), kick = rockKit.getChildFile ("Kick-Hard.wav");
    constexpr int length = 3 * 48000, rebuildAt = 24000;

    // Each render builds its own drum-mode processor with a fixed seed: crash on key 49, kick on
    // 36, and the crash struck on MIDI channel 10.
    const auto renderCymbal = [&] (bool rebuild)
    {
        AmbrelProcessor drums;
        drums.applySampleModeDefaults();
        setMode (drums, EngineMode::Drum);
        drums.setRandomSeeds (1);
        drums.prepareToPlay (48000.0, 480);
        drums.addZoneFromFile (crash.getFullPathName(), 49, 49, 49);
        drums.addZoneFromFile (kick.getFullPathName(), 36, 36, 36);
        EXPECT_TRUE (waitUntil ([&drums] { return loadFinished (drums, 2); }));

        return renderOffline (drums, 2, length, 480, [&] (juce::MidiBuffer& midi, int start, int)
        {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (10, 49, 1.0f), 0);
            // Half a second in, a gain change on the kick zone rebuilds the sounds while the crash
            // is still ringing.
            if (rebuild && start == rebuildAt)
            {
                auto zone = drums.zones[1];
                zone.gain = 0.5f;
                drums.updateZone (1, zone);
            }
        }).audio;
    };

    const auto reference = renderCymbal (false);
    const auto rebuilt = renderCymbal (true);
    // The crash sample lasts 2.25 s: it rings through the rebuild at 0.5 s to its end.
    EXPECT_GT (lastAudibleSample (rebuilt), 100000);
    // Both channels must match the unrebuilt reference within 1e-6 at every sample, so the rebuild
    // neither cuts nor alters the ringing cymbal.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < length; ++i)
            ASSERT_NEAR (rebuilt.getSample (channel, i), reference.getSample (channel, i), 1.0e-6f) << i;
}

namespace
{
    // The one sound a single zone loads into. An earlier load's outcomes stay until the new load starts, so
    // this waits for the sound itself; the loader adds sounds under the sampler's lock and they are read
    // under it too.
    juce::SynthesiserSound::Ptr waitForTheOneSound (AmbrelProcessor& processor)
    {
        juce::SynthesiserSound::Ptr loaded;
        waitUntil ([&]
        {
            const auto sounds = processor.getSampler().copySounds();
            // Only a single loaded sound counts; if the wait times out the last poll leaves null,
            // which callers assert against.
            loaded = sounds.size() == 1 ? sounds[0] : nullptr;
            return loaded != nullptr;
        });
        return loaded;
    }
}

TEST_F (AmbrelProcessorZonesTest, AWavWhoseDataEndsEarlyPlaysTheFramesItHolds)
{
    processor.applySampleModeDefaults();
    TempFolder folder;
    struct Case { const char* name; std::function<void (const juce::File&)> write; int framesHeld; };
    // 48000 frames of 24-bit stereo lose 10000 bytes, 1666.7 frames at 6 bytes each; the partial
    // frame goes too, leaving 46333.
    const Case cases[] {
        // 24-bit stereo is 6 bytes a frame.
        { "cut 10,000 bytes short", [] (const juce::File& f) { writeWav (f, makeSine (441.0, 48000.0, 48000, 0.5f, 2), 48000.0);
                                                               cutShort (f, 10000); }, 46333 },
        // The header's claim would be hours of audio (30 seconds once limited).
        { "claiming 4 GB", [] (const juce::File& f) { writeWavClaiming (f, makeSine (441.0, 48000.0, 12000, 0.5f, 2), 48000,
                                                                        0xffffffc0u); }, 12000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case writes its own file, named by its frame count, and clears the zones so only
        // that file loads.
        const auto file = folder.child (juce::String (c.framesHeld) + ".wav");
        c.write (file);
        processor.clearZones();
        ASSERT_EQ (processor.addZoneFromFile (file.getFullPathName(), 60, 60, 60), 0);
        const auto loaded = waitForTheOneSound (processor);
        const auto* sound = dynamic_cast<const VeskSamplerSound*> (loaded.get());
        ASSERT_NE (sound, nullptr);
        // The sound holds exactly the frames present in the data plus the sound class's guard
        // frames.
        EXPECT_EQ (sound->audio.getNumSamples(), c.framesHeld + VeskSamplerSound::guardFrames);

        const auto played = renderOffline (processor, 2, 72000, 480, noteAtStart (juce::MidiMessage::noteOn (1, 60, 1.0f))).audio;
        // Playback ends within 8 samples of the held frame count, is still loud 2400 samples
        // before that, and keeps 441 Hz across the held frames.
        EXPECT_NEAR (lastAudibleSample (played), c.framesHeld, 8);
        EXPECT_GT (peakOf (played, c.framesHeld - 2400, 2000), 0.1f);
        EXPECT_NEAR (measureFrequency (played, 0, 1000, c.framesHeld - 2000, 48000.0), 441.0, 0.5);
    }
}

// A 5.1 sample whose only sound is on the front right: Vorbis keeps that speaker third, WAV second, and the
// note plays it as loud from either file.
TEST_F (AmbrelProcessorZonesTest, AFrontRightOnlySurroundSamplePlaysAsLoudFromOggAsFromWav)
{
    // Six channels in each format's own order: the sine goes to index 1 for WAV and index 2 for
    // Vorbis, both meaning front right.
    TempFolder folder;
    constexpr int frames = 48000, wavFrontRight = 1, vorbisFrontRight = 2;
    using Writer = void (*) (const juce::File&, const juce::AudioBuffer<float>&, double);
    const struct
    {
        const char* name;
        int frontRight;
        Writer write;
    } files[] { { "right.wav", wavFrontRight, [] (const juce::File& f, const juce::AudioBuffer<float>& a, double r) { writeWav (f, a, r); } },
                { "right.ogg", vorbisFrontRight, [] (const juce::File& f, const juce::AudioBuffer<float>& a, double r) { writeOgg (f, a, r); } } };

    std::vector<float> rightPeaks;
    for (const auto& f : files)
    {
        juce::AudioBuffer<float> audio (6, frames);
        audio.clear();
        audio.copyFrom (f.frontRight, 0, makeSine (441.0, 48000.0, frames, 0.5f), 0, 0, frames);
        const auto file = folder.child (f.name);
        f.write (file, audio, 48000.0);

        // A processor of its own for each file: the other's note would still be sounding.
        AmbrelProcessor player;
        setMode (player, EngineMode::Sampler);
        player.prepareToPlay (48000.0, 480);
        player.applySampleModeDefaults();
        ASSERT_EQ (player.addZoneFromFile (file.getFullPathName(), 60, 60, 60), 0);
        ASSERT_NE (waitForTheOneSound (player), nullptr) << f.name;
        const auto played = renderOffline (player, 2, 24000, 480, noteAtStart (juce::MidiMessage::noteOn (1, 60, 1.0f))).audio;
        // Magnitude of the right output channel over the whole render.
        rightPeaks.push_back (played.getMagnitude (1, 0, played.getNumSamples()));
    }
    EXPECT_GT (rightPeaks[0], 0.05f);
    // The Vorbis file must reach the right output within 1 dB of the WAV file, so the front-right
    // channel is found in either order.
    EXPECT_NEAR (toDecibels (rightPeaks[1]), toDecibels (rightPeaks[0]), 1.0);
}

TEST_F (AmbrelProcessorZonesTest, ACompressedZonePlaysAtPitchForTheFramesItHolds)
{
    processor.applySampleModeDefaults();
    TempFolder folder;
    using Writer = void (*) (const juce::File&, const juce::AudioBuffer<float>&, double);
    const Writer ogg = [] (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate) { writeOgg (file, audio, rate); };
    const Writer mp3 = [] (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate) { writeMp3 (file, audio, (int) rate); };
    struct Case { const char* extension; Writer write; int channels; double sampleRate; int frames; };
    // Mono at 44.1 kHz and stereo at 48 kHz, in each compressed format.
    const Case cases[] { { ".ogg", ogg, 1, 44100.0, 30000 }, { ".ogg", ogg, 2, 48000.0, 48000 },
                         { ".mp3", mp3, 1, 44100.0, 30000 }, { ".mp3", mp3, 2, 48000.0, 48000 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.extension) + " " + juce::String (c.channels));
        const auto file = folder.child ("tone" + juce::String (c.channels) + c.extension);
        c.write (file, makeSine (441.0, c.sampleRate, c.frames, 0.5f, c.channels), c.sampleRate);
        processor.clearZones();
        ASSERT_EQ (processor.addZoneFromFile (file.getFullPathName(), 60, 60, 60), 0);
        const auto loaded = waitForTheOneSound (processor);
        const auto* sound = dynamic_cast<const VeskSamplerSound*> (loaded.get());
        ASSERT_NE (sound, nullptr);
        // The decoded sound holds exactly the written frame count plus the guard frames.
        EXPECT_EQ (sound->audio.getNumSamples(), c.frames + VeskSamplerSound::guardFrames);

        // Played at its root on a 48 kHz host: the tone's own frequency, to the end of its frames.
        const auto played = renderOffline (processor, 2, 72000, 480, noteAtStart (juce::MidiMessage::noteOn (1, 60, 1.0f))).audio;
        // Frames at the file's rate map to host frames by 48000 / rate: 30000 frames at 44.1 kHz
        // become 32653, and 48000 at 48 kHz stay 48000.
        const auto heldAt48k = (int) std::lround (c.frames * 48000.0 / c.sampleRate);
        EXPECT_NEAR (lastAudibleSample (played), heldAt48k, 48);
        // 441 Hz, measured from frame 1000 to 4000 frames before the end, shows the zone plays at
        // its own pitch on the 48 kHz host.
        EXPECT_NEAR (measureFrequency (played, 0, 1000, heldAt48k - 4000, 48000.0), 441.0, 0.5);
    }
}
