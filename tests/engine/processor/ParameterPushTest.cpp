/*
 * Checks how ParameterPush turns raw parameter values, cached mod-slot and drawbar values and the
 * shared bright, motion, presence and tempo atomics into settings on the synth voices and the
 * sampler voices. The fixture fills a ParameterHost and builds the push from it. Each test writes
 * raw values with set, changes the atomics directly, calls pushSynth or pushSampler and reads back
 * a voice's settings. Further tests drive a whole AmbrelProcessor: one counts play-head reads to
 * show that a push uses the tempo cached by the last processBlock, and one renders audio and
 * measures how fast its brightness rises and falls.
 */
#include "engine/processor/AmbrelProcessor.h"
#include "engine/processor/ParameterPush.h"
#include "engine/synth/SynthSound.h"
#include "engine/synth/SynthVoice.h"
#include "engine/sampler/VeskSampler.h"
#include "engine/synth/VeskSynthesiser.h"
#include "support/OfflineRender.h"
#include "support/ParameterHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // Sets the rate before adding voices, prepares each voice at 44100 Hz, 512 samples and 2
    // channels, and adds one SynthSound so noteOn has a sound for the voices to play; the
    // synthesiser owns what is added.
    void addSynthVoices (VeskSynthesiser& synth, int count)
    {
        synth.setCurrentPlaybackSampleRate (44100.0);
        for (int i = 0; i < count; ++i)
        {
            auto* voice = new SynthVoice();
            synth.addVoice (voice);
            voice->prepare (44100.0, 512, 2);
        }
        synth.addSound (new SynthSound());
    }

    const SynthVoiceSettings& settingsOf (VeskSynthesiser& synth, int voice)
    {
        // The reference dynamic_cast throws std::bad_cast if the voice at that index is not a
        // SynthVoice.
        return dynamic_cast<SynthVoice&> (*synth.getVoice (voice)).settings;
    }

    class ParameterPushTest : public ::testing::Test
    {
    protected:
        // Parameter IDs count from 1 while the cached arrays count from 0, hence the n - 1.
        ParameterPushTest()
        {
            using namespace ParameterLayoutFamilies;
            auto& tree = host.parameters;
            for (int n = 1; n <= numModSlots; ++n)
            {
                modSources[(size_t) n - 1] = tree.getRawParameterValue (modSourceId (n));
                modDests[(size_t) n - 1] = tree.getRawParameterValue (modDestinationId (n));
                modAmounts[(size_t) n - 1] = tree.getRawParameterValue (modAmountId (n));
            }
            for (int n = 1; n <= numDrawbars; ++n)
                drawbars[(size_t) n - 1] = tree.getRawParameterValue (drawbarId (n));

            // Three synth voices let a kit hold three notes at once; the second sampler voice is
            // the one pushedSampler reads.
            addSynthVoices (synth, 3);
            sampler.addVoice (new VeskSamplerVoice());
            sampler.addVoice (new VeskSamplerVoice());
        }

        // Writes a value in the parameter's own range, such as 1000 for a cutoff, not a normalised
        // 0 to 1 value.
        void set (const char* id, float value) { testing_support::setRawParameter (host.parameters, id, value); }

        // Every voice receives the same values; the last one shows that the push reached them all.
        const SynthVoiceSettings& pushedSynth()
        {
            push.pushSynth (synth);
            return settingsOf (synth, synth.getNumVoices() - 1);
        }

        // Voice 1 is the last of the two sampler voices added by the constructor.
        const SamplerVoiceSettings& pushedSampler (EngineMode engine)
        {
            push.pushSampler (sampler, engine);
            return dynamic_cast<VeskSamplerVoice&> (*sampler.getVoice (1)).settings;
        }

        // Members are built in declaration order, so host, the cached arrays and the atomics must
        // stay declared above push, which is built from them.
        testing_support::ParameterHost host;
        ParameterPushSources::ModSlotValues modSources {}, modDests {}, modAmounts {};
        ParameterPushSources::DrawbarValues drawbars {};
        // 0.5 is each macro's neutral value: bright 0.5 leaves the cutoff as set, and motion 0.5
        // leaves depths at a factor of 1.
        std::atomic<float> bright { 0.5f }, motion { 0.5f }, presence { 0.5f };
        // 120 BPM, the same tempo the push falls back to for zero, negative or NaN values.
        std::atomic<double> bpm { 120.0 };
        ParameterPush push { { ParameterPushSources::valuesOf (host.parameters), modSources, modDests, modAmounts, drawbars, bright, motion, presence, bpm } };
        VeskSynthesiser synth;
        VeskSampler sampler;
    };
}

TEST_F (ParameterPushTest, BrightnessScalesTheCutoffWithinTheAudibleRange)
{
    struct Case { float bright, cutoff, expected; };
    // The cases fit a factor of 2 to the power 3.6 × (bright − 0.5) held between 20 Hz and 20 kHz:
    // 10000 × 2^1.8 ≈ 34800 is cut to 20000, and 20 × 2^−1.8 ≈ 5.7 is raised back to 20.
    for (const auto c : { Case { 0.5f, 1000.0f, 1000.0f },
                          Case { 1.0f, 1000.0f, 1000.0f * std::exp2 (1.8f) },
                          Case { 0.0f, 1000.0f, 1000.0f * std::exp2 (-1.8f) },
                          Case { 1.0f, 10000.0f, 20000.0f },
                          Case { 0.0f, 20.0f, 20.0f } })
    {
        bright = c.bright;
        set ("FILTER_CUTOFF", c.cutoff);
        EXPECT_NEAR (pushedSynth().filterCutoff, c.expected, c.expected * 1e-4f) << c.bright << " " << c.cutoff;
    }
}

TEST_F (ParameterPushTest, MotionScalesLfoAndVibratoDepthsFromNothingToDouble)
{
    set ("LFO1_DEPTH", 0.4f);
    set ("LFO2_DEPTH", 0.6f);
    set ("VIBRATO_DEPTH", 0.5f);
    struct Case { float motion, factor; };
    // One factor scales all three depths: none at motion 0, 0.3125 at 0.25, unchanged at 0.5,
    // doubled at 1, and a motion of 1.5 gives the same as 1.
    for (const auto c : { Case { 0.0f, 0.0f }, Case { 0.25f, 0.3125f }, Case { 0.5f, 1.0f }, Case { 1.0f, 2.0f },
                          Case { 1.5f, 2.0f } })
    {
        motion = c.motion;
        const auto& s = pushedSynth();
        EXPECT_NEAR (s.lfo1Depth, 0.4f * c.factor, 1e-5f) << c.motion;
        EXPECT_NEAR (s.lfo2Depth, 0.6f * c.factor, 1e-5f) << c.motion;
        EXPECT_NEAR (s.vibratoDepth, 0.5f * c.factor, 1e-5f) << c.motion;
    }
}

TEST_F (ParameterPushTest, PresenceAndTremoloPickingShapeTheAmplitudeEnvelope)
{
    set ("DECAY", 0.7f);
    set ("SUSTAIN", 0.4f);
    set ("RELEASE", 0.9f);
    struct Case { float presence, attackParameter; bool tremolo; float attack, decay, sustain; };
    // Presence scales the attack by 0.7 at 1 and by 1.3 at 0 (0.5 becomes 0.35 and 0.65). Tremolo
    // picking sets decay to 0.008 and sustain to 1 and keeps the attack at 0.004 at most, so 0.002
    // at presence 1 becomes 0.0014; release stays 0.9 throughout.
    for (const auto c : { Case { 0.5f, 0.5f, false, 0.5f, 0.7f, 0.4f },
                          Case { 1.0f, 0.5f, false, 0.35f, 0.7f, 0.4f },
                          Case { 0.0f, 0.5f, false, 0.65f, 0.7f, 0.4f },
                          Case { 0.5f, 0.5f, true, 0.004f, 0.008f, 1.0f },
                          Case { 1.0f, 0.002f, true, 0.0014f, 0.008f, 1.0f } })
    {
        presence = c.presence;
        set ("ATTACK", c.attackParameter);
        set ("TREMOLO_ON", c.tremolo ? 1.0f : 0.0f);
        const auto& s = pushedSynth();
        EXPECT_NEAR (s.ampEnvelope.attack, c.attack, 1e-5f) << c.presence << " " << c.tremolo;
        EXPECT_NEAR (s.ampEnvelope.decay, c.decay, 1e-5f);
        EXPECT_NEAR (s.ampEnvelope.sustain, c.sustain, 1e-5f);
        EXPECT_NEAR (s.ampEnvelope.release, 0.9f, 1e-5f);
        EXPECT_EQ (s.tremoloOn, c.tremolo);
    }
}

TEST_F (ParameterPushTest, WithTremoloPickingTheAttackANoteStartsWithIsAtMostTheCap)
{
    // The velocity and the per-note factor (0.78 to 1.22) shape the pushed attack (itself at most
    // 0.004 s); whatever the seed, the cap holds for the attack the note ends up with.
    set ("TREMOLO_ON", 1.0f);
    struct Case { float attackParameter, velocityToAttack, velocity, pushed; };
    // pushed is the attack a note would get with a factor of exactly 1: the cap turns 2.0 into
    // 0.004, and velocity 0.2 with a velocity-to-attack of 0.5 turns 0.004 into 0.0036.
    for (const auto c : { Case { 2.0f, 0.0f, 1.0f, 0.004f }, Case { 0.004f, 0.5f, 0.2f, 0.0036f },
                          Case { 0.002f, 0.0f, 1.0f, 0.002f } })
    {
        SCOPED_TRACE (c.attackParameter);
        set ("ATTACK", c.attackParameter);
        set ("VELOCITY_TO_ATTACK", c.velocityToAttack);
        float shortest = 1.0f, longest = 0.0f;
        // 300 seeds cover the factor's range closely enough for the extremes to land within 1 % of
        // 0.78 and 1.22 times pushed.
        for (int seed = 1; seed <= 300; ++seed)
        {
            auto& voice = dynamic_cast<SynthVoice&> (*synth.getVoice (0));
            // Reseeding voice 0 before each note makes the 300 factors repeatable; the isKeyDown
            // check confirms that the note landed on that voice.
            voice.setRandomSeed (seed);
            push.pushSynth (synth);
            synth.noteOn (1, 60, c.velocity);
            ASSERT_TRUE (voice.isKeyDown());
            const auto attack = voice.getAmpEnvelopeParameters().attack;
            shortest = std::min (shortest, attack);
            longest = std::max (longest, attack);
            // Stops every voice without a release tail, so voice 0 is free again for the next
            // seed.
            synth.allNotesOff (0, false);
        }
        EXPECT_LE (longest, SynthVoiceSettings::tremoloPickMaxAttack);
        // The factor of 1.22 runs into the cap: 0.004 and 0.0036 × 1.22 ≈ 0.0044 both end at
        // 0.004, while 0.002 × 1.22 = 0.00244 stays under it.
        EXPECT_NEAR (longest, std::min (c.pushed * 1.22f, SynthVoiceSettings::tremoloPickMaxAttack), c.pushed * 0.01f);
        EXPECT_NEAR (shortest, c.pushed * 0.78f, c.pushed * 0.01f);
    }
}

TEST_F (ParameterPushTest, TremoloRateFollowsMotionWithinStrokeLimits)
{
    struct Case { float motion, rate, expected; };
    // The rate is scaled by 0.7 at motion 0 and by 1.3 at motion 1, then held to 32 Hz at most: 3
    // becomes 2.1, 10 becomes 13, and 32 stays 32.
    for (const auto c : { Case { 0.5f, 9.0f, 9.0f }, Case { 0.0f, 3.0f, 2.1f }, Case { 1.0f, 32.0f, 32.0f },
                          Case { 1.0f, 10.0f, 13.0f } })
    {
        motion = c.motion;
        set ("TREMOLO_RATE", c.rate);
        EXPECT_NEAR (pushedSynth().tremoloRate, c.expected, 1e-4f) << c.motion << " " << c.rate;
    }
}

TEST_F (ParameterPushTest, SyncedLfosFollowTheCachedTempoAndFallBackTo120)
{
    set ("LFO1_RATE", 3.3f);
    set ("LFO2_RATE", 3.3f);
    struct Case { double bpm; bool sync; float division, expected; };
    // A synced LFO runs at bpm / (60 × division) Hz: 120 / 60 / 1 = 2, 90 / 60 / 0.5 = 3 and 150 /
    // 60 / 4 = 0.625. A tempo of zero, below zero or NaN counts as 120, and without sync the free
    // rate of 3.3 Hz is used as set.
    for (const auto c : { Case { 120.0, true, 1.0f, 2.0f },
                          Case { 0.0, true, 1.0f, 2.0f },
                          Case { -50.0, true, 1.0f, 2.0f },
                          Case { std::numeric_limits<double>::quiet_NaN(), true, 1.0f, 2.0f },
                          Case { 90.0, true, 0.5f, 3.0f },
                          Case { 150.0, true, 4.0f, 0.625f },
                          Case { 90.0, false, 0.5f, 3.3f } })
    {
        bpm = c.bpm;
        for (const auto* id : { "LFO1_SYNC", "LFO2_SYNC" })
            set (id, c.sync ? 1.0f : 0.0f);
        for (const auto* id : { "LFO1_DIV", "LFO2_DIV" })
            set (id, c.division);
        const auto& s = pushedSynth();
        EXPECT_NEAR (s.lfo1Rate, c.expected, 1e-4f) << c.bpm << " " << c.division;
        EXPECT_NEAR (s.lfo2Rate, c.expected, 1e-4f) << c.bpm << " " << c.division;
    }
}

TEST_F (ParameterPushTest, UnisonCountIsTheChoicePlusOne)
{
    for (const auto& [choice, count] : { std::pair { 0, 1 }, std::pair { 3, 4 }, std::pair { 6, 7 } })
    {
        set ("UNISON_VOICES", (float) choice);
        EXPECT_EQ (pushedSynth().unisonCount, count);
    }
}

TEST_F (ParameterPushTest, ModulationSlotsAndDrawbarsComeFromTheCachedValues)
{
    // Only slot 2 and drawbar 4 are written, so slot 1 and drawbar 3 show their defaults, None and
    // 1.0; indices in the settings count from 0.
    set ("MOD2_SRC", (float) ModSource::FilterEnvelope);
    set ("MOD2_DST", (float) ModDestination::Resonance);
    set ("MOD2_AMT", -0.5f);
    set ("DRAWBAR_4", 0.1f);

    const auto& s = pushedSynth();
    EXPECT_EQ (s.modSlots[1].source, ModSource::FilterEnvelope);
    EXPECT_EQ (s.modSlots[1].destination, ModDestination::Resonance);
    EXPECT_FLOAT_EQ (s.modSlots[1].amount, -0.5f);
    EXPECT_EQ (s.modSlots[0].source, ModSource::None);
    EXPECT_FLOAT_EQ (s.drawbars[3], 0.1f);
    EXPECT_FLOAT_EQ (s.drawbars[2], 1.0f);
}

TEST_F (ParameterPushTest, DrumKitSendsNeutralValuesAndKeepsEverythingElse)
{
    set ("LFO2_DEPTH", 0.7f);
    set ("VELOCITY_TO_FILTER", 0.6f);
    set ("FM_AMOUNT", 0.8f);
    set ("TREMOLO_ON", 1.0f);
    set ("FILTER_MODEL", (float) FilterModel::Clean);
    set ("MOD1_SRC", (float) ModSource::Lfo1);
    set ("MOD1_AMT", 0.9f);
    // This push records synth-mode values that the kit pushes below must leave in place.
    pushedSynth();

    set ("DRUMKIT", (float) DrumKitStyle::Rap);
    set ("DRUMKIT_VAR", 0.25f);
    set ("LFO2_DEPTH", 0.1f);
    set ("VELOCITY_TO_FILTER", 0.2f);
    // Set by hand so the test can see that a kit push clears mono and legato on the synthesiser.
    synth.monoMode = true;
    synth.legatoMode = true;

    for (int v = 0; v < synth.getNumVoices(); ++v)
    {
        // Only the first pass pushes; the other voices are read as that one push left them.
        const auto& s = v == 0 ? pushedSynth() : settingsOf (synth, v);
        EXPECT_EQ (s.drumKit, DrumKitStyle::Rap);
        EXPECT_FLOAT_EQ (s.drumKitVariation, 0.25f);
        EXPECT_EQ (s.fmAmount, 0.0f);
        EXPECT_EQ (s.octaveLevel, 0.0f);
        EXPECT_EQ (s.pulseWidth, 0.5f);
        EXPECT_EQ (s.syncAmount, 0.0f);
        EXPECT_FALSE (s.tremoloOn);
        EXPECT_EQ (s.tremoloRate, 9.0f);
        EXPECT_FLOAT_EQ (s.tremoloVolRand, 0.6f);
        EXPECT_FLOAT_EQ (s.tremoloTimeRand, 0.18f);
        EXPECT_EQ (s.filterModel, FilterModel::Ladder);
        for (const auto& slot : s.modSlots)
        {
            EXPECT_EQ (slot.source, ModSource::None);
            EXPECT_EQ (slot.destination, ModDestination::Cutoff);
            EXPECT_EQ (slot.amount, 0.0f);
        }
        // Not sent with a kit: the values of the last synth block stay.
        EXPECT_FLOAT_EQ (s.lfo2Depth, 0.7f);
        EXPECT_FLOAT_EQ (s.velocityToFilter, 0.6f);
    }
    EXPECT_FALSE (synth.monoMode);
    EXPECT_FALSE (synth.legatoMode);

    // With the kit off every value is sent again, so the depth changed during the kit, 0.1, now
    // arrives.
    set ("DRUMKIT", 0.0f);
    const auto& back = pushedSynth();
    EXPECT_EQ (back.drumKit, DrumKitStyle::Off);
    EXPECT_FLOAT_EQ (back.lfo2Depth, 0.1f);
}

TEST_F (ParameterPushTest, DrumKitPlaysChordsEvenWithMonoOn)
{
    // Mono is on both as a parameter and on the synthesiser, yet with a kit the three notes take
    // all three of the fixture's voices.
    set ("MONO_MODE", 1.0f);
    set ("DRUMKIT", (float) DrumKitStyle::Rock);
    synth.monoMode = true;
    push.pushSynth (synth);

    synth.noteOn (1, 36, 0.9f);
    synth.noteOn (1, 38, 0.9f);
    synth.noteOn (1, 42, 0.9f);

    int held = 0;
    for (int v = 0; v < synth.getNumVoices(); ++v)
        held += dynamic_cast<SynthVoice&> (*synth.getVoice (v)).isKeyDown() ? 1 : 0;
    EXPECT_EQ (held, 3);
}

TEST_F (ParameterPushTest, SamplerGainTremoloAndSampleShapingDependOnTheMode)
{
    set ("GAIN", 0.5f);
    set ("SUSTAIN", 0.4f);
    set ("TREMOLO_ON", 1.0f);
    set ("TREMOLO_RATE", 10.0f);
    set ("MACRO_MOTION", 1.0f);
    motion = 0.0f; // the sampler follows the knob itself, not the smoothed macro
    set ("SAMPLE_START", 0.3f);
    set ("SAMPLE_END", 0.8f);
    set ("SAMPLE_LOOP_START", 0.4f);
    set ("SAMPLE_LOOP_END", 0.6f);
    set ("SAMPLE_TUNE", 5.0f);
    set ("SAMPLE_PAN", -0.5f);
    set ("SAMPLE_LEVEL", 1.5f);
    set ("SAMPLE_REVERSE", 1.0f);
    set ("SAMPLE_ONESHOT", 1.0f);

    // auto copies the settings, so each result keeps the values of its own push after the voice is
    // pushed again.
    const auto drum = pushedSampler (EngineMode::Drum);
    // In drum mode the level is 1 with GAIN at 0.5, tremolo is off, and every sample-shaping value
    // returns to neutral: full range, no tune, centre pan, unit level, forward and not one-shot.
    EXPECT_FLOAT_EQ (drum.level, 1.0f);
    EXPECT_FALSE (drum.tremoloOn);
    EXPECT_FLOAT_EQ (drum.envelope.sustain, 0.4f);
    EXPECT_EQ (drum.sampleStart, 0.0f);
    EXPECT_EQ (drum.sampleEnd, 1.0f);
    EXPECT_EQ (drum.loopStart, 0.0f);
    EXPECT_EQ (drum.loopEnd, 1.0f);
    EXPECT_EQ (drum.tune, 0.0f);
    EXPECT_EQ (drum.pan, 0.0f);
    EXPECT_EQ (drum.sampleLevel, 1.0f);
    EXPECT_FALSE (drum.reverse);
    EXPECT_FALSE (drum.oneShot);

    const auto sampled = pushedSampler (EngineMode::Sampler);
    // In sampler mode GAIN 0.5 gives level 0.8, and tremolo picking holds sustain at 1 while the
    // rate of 10 Hz, with the motion knob at 1, becomes 13 Hz as on the synth.
    EXPECT_FLOAT_EQ (sampled.level, 0.8f);
    EXPECT_TRUE (sampled.tremoloOn);
    EXPECT_FLOAT_EQ (sampled.envelope.sustain, 1.0f);
    EXPECT_NEAR (sampled.tremoloRate, 13.0f, 1e-4f);
    EXPECT_FLOAT_EQ (sampled.sampleStart, 0.3f);
    EXPECT_FLOAT_EQ (sampled.sampleEnd, 0.8f);
    EXPECT_FLOAT_EQ (sampled.loopStart, 0.4f);
    EXPECT_FLOAT_EQ (sampled.loopEnd, 0.6f);
    EXPECT_FLOAT_EQ (sampled.tune, 5.0f);
    EXPECT_FLOAT_EQ (sampled.pan, -0.5f);
    EXPECT_FLOAT_EQ (sampled.sampleLevel, 1.5f);
    EXPECT_TRUE (sampled.reverse);
    EXPECT_TRUE (sampled.oneShot);

    set ("TREMOLO_ON", 0.0f);
    // With tremolo off, the sustain parameter of 0.4 comes through again.
    EXPECT_FLOAT_EQ (pushedSampler (EngineMode::Sampler).envelope.sustain, 0.4f);
}

namespace
{
    // A host transport that reports a fixed tempo (or none) and counts how often it is asked.
    class CountingPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            // reads is mutable so this const override can count calls.
            ++reads;
            PositionInfo info;
            // With bpm empty the returned position has no tempo at all.
            if (bpm.has_value())
                info.setBpm (*bpm);
            return info;
        }

        std::optional<double> bpm;
        mutable int reads = 0;
    };
}

TEST (AmbrelProcessorPushTest, SyncedLfoTakesTheTempoOfTheLastBlockWithoutReadingThePlayHead)
{
    AmbrelProcessor processor;
    testing_support::setRawParameter (processor.parameters, "LFO1_SYNC", 1.0f);
    testing_support::setRawParameter (processor.parameters, "LFO1_DIV", 1.0f);
    VeskSynthesiser synth;
    addSynthVoices (synth, 1);

    // No block yet, so no tempo from a host.
    processor.pushSynthParameters (synth);
    // Division 1 at the 120 BPM fallback gives 2 Hz.
    EXPECT_NEAR (settingsOf (synth, 0).lfo1Rate, 2.0f, 1e-5f);

    CountingPlayHead playHead;
    processor.setPlayHead (&playHead);
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    struct Case { std::optional<double> bpm; float expected; };
    // Each block caches the host tempo: 90 BPM gives 1.5 Hz and 180 gives 3 Hz, while a tempo of 0
    // or none at all falls back to 120 BPM and 2 Hz.
    for (const auto& c : { Case { 90.0, 1.5f }, Case { 0.0, 2.0f }, Case { std::nullopt, 2.0f }, Case { 180.0, 3.0f } })
    {
        playHead.bpm = c.bpm;
        processor.processBlock (block, midi);
        // The count is reset after the block, so any read made by the push itself would show.
        playHead.reads = 0;
        processor.pushSynthParameters (synth);
        EXPECT_NEAR (settingsOf (synth, 0).lfo1Rate, c.expected, 1e-5f);
        EXPECT_EQ (playHead.reads, 0);
    }
    // playHead is destroyed before processor when the test ends, so the processor must not keep
    // its address.
    processor.setPlayHead (nullptr);
}

namespace
{
    // At 44.1 kHz, 2205 samples are 50 ms and 110 samples about 2.5 ms.
    constexpr int brightnessWindow = 2205, brightnessHop = 110;

    // The brightness of a render over time: the level of its sample-to-sample differences (which
    // weigh each component by its frequency) in 50 ms windows every 2.5 ms.
    std::vector<double> brightnessOf (const juce::AudioBuffer<float>& audio)
    {
        std::vector<double> brightness;
        const auto* x = audio.getReadPointer (0);
        // Starting at 1 lets each window use x[n - 1]; only channel 0 is read, and a window that
        // would run past the end is dropped.
        for (int start = 1; start + brightnessWindow <= audio.getNumSamples(); start += brightnessHop)
        {
            double sum = 0.0;
            for (int n = start; n < start + brightnessWindow; ++n)
                sum += (x[n] - x[n - 1]) * (x[n] - x[n - 1]);
            // The root mean square of the differences in the window.
            brightness.push_back (std::sqrt (sum / brightnessWindow));
        }
        return brightness;
    }

    // The period of a series, in steps: where its autocorrelation peaks between its first fall
    // below zero and its next rise above zero and fall again.
    size_t periodOf (std::vector<double> series)
    {
        // series is taken by value, so removing the mean leaves the caller's data as it was.
        double mean = 0.0;
        for (auto v : series)
            mean += v / (double) series.size();
        for (auto& v : series)
            v -= mean;
        const auto correlation = [&series] (size_t lag)
        {
            double sum = 0.0;
            for (size_t n = lag; n < series.size(); ++n)
                sum += series[n] * series[n - lag];
            // Each sum is divided by its own number of products, so long lags are not shrunk by
            // having fewer terms.
            return sum / (double) (series.size() - lag);
        };

        // All three walks stop at half the length, so every correlation averages over at least
        // half the series. The first leaves the positive lobe around lag 0, the second crosses the
        // negative lobe, and the third keeps the strongest lag of the next positive lobe; without
        // such lobes, the result is wherever the walks stopped.
        size_t lag = 1;
        while (lag < series.size() / 2 && correlation (lag) >= 0.0)
            ++lag;
        while (lag < series.size() / 2 && correlation (lag) < 0.0)
            ++lag;
        size_t best = lag;
        for (; lag < series.size() / 2 && correlation (lag) >= 0.0; ++lag)
            if (correlation (lag) > correlation (best))
                best = lag;
        return best;
    }
}

// A held saw note with LFO 1 synced on the cutoff and no host: the tone brightens and darkens at the
// LFO's rate for 120 BPM (division 1: 2 Hz; 0.5: 4 Hz; 2: 1 Hz).
TEST (AmbrelProcessorPushTest, SyncedLfoWithoutAHostMovesTheCutoffAtTheRateFor120Bpm)
{
    constexpr double sampleRate = 44100.0;
    struct Case { float division; double periodSeconds; };
    // At 120 BPM division 1 is 2 Hz, so a period of 0.5 s is about 200 steps of 110 samples.
    for (const auto& c : { Case { 1.0f, 0.5 }, Case { 0.5f, 0.25 }, Case { 2.0f, 1.0 } })
    {
        AmbrelProcessor processor;
        for (const auto& [id, value] : { std::pair<const char*, float> { "OSC_WAVEFORM", 1.0f }, { "FILTER_CUTOFF", 700.0f },
                                         { "LFO1_DEPTH", 1.0f }, { "LFO1_DEST", 0.0f }, { "LFO1_SYNC", 1.0f },
                                         { "LFO1_DIV", c.division } })
            testing_support::setRawParameter (processor.parameters, id, value);
        // Fixed seeds make the render repeatable.
        processor.setRandomSeeds (1);
        processor.prepareToPlay (sampleRate, 512);
        // 4.5 s in 512-sample blocks; the callback adds one note-on at the very first sample and
        // nothing after it, so the note is held throughout.
        const auto rendered = testing_support::renderOffline (processor, 2, (int) (4.5 * sampleRate), 512,
                                                              [] (juce::MidiBuffer& midi, int start, int)
                                                              {
                                                                  if (start == 0)
                                                                      midi.addEvent (juce::MidiMessage::noteOn (1, 45, (juce::uint8) 100), 0);
                                                              });
        // Past the attack and decay, where only the LFO still moves the tone.
        juce::AudioBuffer<float> held (1, (int) (4.0 * sampleRate));
        // Keeps 4 s from 0.5 s onwards: 16 cycles at 4 Hz, 8 at 2 Hz and 4 at 1 Hz.
        held.copyFrom (0, 0, rendered.audio, 0, (int) (0.5 * sampleRate), held.getNumSamples());

        const auto brightness = brightnessOf (held);
        // A peak more than twice the lowest brightness shows that the cutoff really moves.
        EXPECT_GT (*std::max_element (brightness.begin(), brightness.end()),
                   2.0 * *std::min_element (brightness.begin(), brightness.end()));
        // Steps back to seconds, for example 200 steps × 110 / 44100 ≈ 0.499 s.
        const auto period = (double) periodOf (brightness) * brightnessHop / sampleRate;
        EXPECT_NEAR (period, c.periodSeconds, 0.02 * c.periodSeconds) << "division " << c.division;
    }
}
