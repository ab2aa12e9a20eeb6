/*
 * Drives VeskSampler and its voices offline, one 256-frame block at a time, and checks the audio
 * and voice state that result. The fixture builds eight voices with a fixed envelope and full
 * level. addSound turns an edited SampleZone into a sound covering the zone's key range. render
 * asks an Events callback for each block's MIDI, and sounding reports the active voices' sounds
 * and layer gains. The tests cover pitch, velocity layers, round robin, release triggers, drum and
 * mono modes, loops, start/end/offset/reverse, pan, tremolo, and sounds retired while playing.
 */
#include "engine/sampler/VeskSampler.h"
#include "support/OfflineRender.h"
#include "support/SampleFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace testing_support;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    class VeskSamplerTest : public ::testing::Test
    {
    protected:
        VeskSamplerTest()
        {
            for (int i = 0; i < 8; ++i)
            {
                auto* voice = new VeskSamplerVoice();
                // A distinct seed per voice makes any randomised behaviour repeat identically from
                // one run to the next.
                voice->setRandomSeed (i + 1);
                voice->settings.envelope = { 0.0f, 0.0f, 1.0f, 0.0f };
                voice->settings.level = 1.0f;
                sampler.addVoice (voice);
            }
            sampler.setCurrentPlaybackSampleRate (rate);
            // With stealing on, a new note still gets a voice once all eight are busy.
            sampler.setNoteStealingEnabled (true);
        }

        VeskSamplerSound* addSound (const juce::AudioBuffer<float>& audio, const std::function<void (SampleZone&)>& edit = {},
                                    double sourceRate = rate)
        {
            SampleZone zone;
            // Normalisation is off so that output levels follow the source amplitudes and the
            // tests' expected values need no normGain factor.
            zone.normalize = false;
            if (edit)
                edit (zone);
            juce::BigInteger notes;
            // setRange takes a start and a bit count, so the inclusive range loKey..hiKey needs
            // hiKey - loKey + 1 bits; for example, keys 36 to 38 set three bits.
            notes.setRange (zone.loKey, zone.hiKey - zone.loKey + 1, true);
            // The sampler keeps the sound in its own list, so the raw pointer returned stays
            // usable for identity checks while the sound remains there.
            auto* sound = new VeskSamplerSound (zone.name, audio, sourceRate, notes, zone.rootNote);
            sound->applyZone (zone);
            sampler.addSound (sound);
            return sound;
        }

        void forEachVoice (const std::function<void (VeskSamplerVoice&)>& edit)
        {
            for (int i = 0; i < sampler.getNumVoices(); ++i)
                edit (*dynamic_cast<VeskSamplerVoice*> (sampler.getVoice (i)));
        }

        using Events = std::function<void (juce::MidiBuffer&, int blockStart, int length)>;

        // All blocks render into one cleared buffer at increasing offsets, so the result is the
        // whole performance. The MIDI buffer is cleared before each block so that no event is
        // delivered twice.
        juce::AudioBuffer<float> render (int numSamples, const Events& events = {}, int numChannels = 2)
        {
            juce::AudioBuffer<float> out (numChannels, numSamples);
            out.clear();
            juce::MidiBuffer midi;
            for (int start = 0; start < numSamples; start += blockSize)
            {
                // The final block may be shorter: 12000 frames give 46 full blocks (11776 frames)
                // and one of 224.
                const auto length = juce::jmin (blockSize, numSamples - start);
                midi.clear();
                if (events)
                    events (midi, start, length);
                sampler.renderNextBlock (out, midi, start, length);
            }
            return out;
        }

        static Events at (int sample, const juce::MidiMessage& message)
        {
            // The callback runs once per block, and the range test places the message in exactly
            // one of them.
            return [sample, message] (juce::MidiBuffer& midi, int start, int length)
            {
                // The sampler renders into the whole buffer: event times count from its start.
                if (sample >= start && sample < start + length)
                    midi.addEvent (message, sample);
            };
        }

        static Events both (Events a, Events b)
        {
            // Both sources fill the same MIDI buffer for each block, so their events are merged.
            return [a, b] (juce::MidiBuffer& midi, int start, int length) { a (midi, start, length); b (midi, start, length); };
        }

        // These render and discard one block; only the state they leave in the voices matters to
        // the callers.
        void play (int note, float velocity) { render (blockSize, at (0, juce::MidiMessage::noteOn (1, note, velocity))); }
        void release (int note) { render (blockSize, at (0, juce::MidiMessage::noteOff (1, note))); }

        // Sounds of the active voices and their layer gains, in voice order.
        std::vector<std::pair<const juce::SynthesiserSound*, float>> sounding()
        {
            std::vector<std::pair<const juce::SynthesiserSound*, float>> result;
            forEachVoice ([&result] (VeskSamplerVoice& voice)
            {
                // Only active voices are listed, in voice index order, each with the zoneGain its
                // layer was started with.
                if (voice.isVoiceActive())
                    result.emplace_back (voice.getCurrentlyPlayingSound().get(), voice.zoneGain);
            });
            return result;
        }

        VeskSampler sampler;
    };
}

TEST_F (VeskSamplerTest, PitchFollowsThePlaybackRate)
{
    struct Case { int note, root, zoneTuneCents; float sampleTune; double sourceRate; double expectedHz; };
    // Worked cases: note 48 is 12 semitones under root 60, and a tune of +12 restores 441 Hz. Note
    // 61 is 100 cents over the root, and a zone tune of -100 cents cancels it. A 96 kHz source
    // played 5 semitones down gives 441 × 2^(-5/12) ≈ 330.4 Hz.
    const Case cases[] {
        { 72, 60, 0, 0.0f, rate, 882.0 },        // an octave above the root runs at twice the speed
        { 60, 60, 0, 0.0f, 24000.0, 441.0 },     // the source rate is honoured
        { 48, 60, 0, 12.0f, rate, 441.0 },       // the tune setting shifts by semitones
        { 61, 60, -100, 0.0f, rate, 441.0 },     // the zone's tune by cents
        { 55, 60, 0, 0.0f, 96000.0, 441.0 * std::exp2 (-5.0 / 12.0) },
    };
    for (const auto& c : cases)
    {
        sampler.clearSounds();
        // The sine lasts one second at its own source rate.
        addSound (makeSine (441.0, c.sourceRate, (int) c.sourceRate, 0.5f), [&c] (SampleZone& z)
        {
            z.rootNote = c.root;
            z.tune = c.zoneTuneCents;
        }, c.sourceRate);
        forEachVoice ([&c] (VeskSamplerVoice& v) { v.settings.tune = c.sampleTune; });

        const auto out = render (12000, at (0, juce::MidiMessage::noteOn (1, c.note, 1.0f)));
        // The frequency is measured away from the note's onset, with a tolerance of 0.2 % of the
        // expected value.
        EXPECT_NEAR (measureFrequency (out, 0, 1000, 10000, rate), c.expectedHz, c.expectedHz * 0.002)
            << "note " << c.note << " root " << c.root;
        // All notes are stopped so that the next case starts with free voices.
        render (blockSize, at (0, juce::MidiMessage::allNotesOff (1)));
    }
}

TEST_F (VeskSamplerTest, VelocityLayersHaveSoftEdgesOrCrossfades)
{
    struct Case { int loVel, hiVel, xfinLo, xfinHi, xfoutLo, xfoutHi, velocity; float expectedGain; /* < 0: not started */ };
    // Soft edges reach 12 velocity steps past the layer on an equal-power curve. At velocity 60,
    // five under loVel 65, the gain is √((12 - 5) / 12). Crossfades are equal-power too: 40 sits
    // halfway through 20..60, giving √0.5. A velocity exactly at xfinLo or xfoutHi starts no
    // voice.
    const Case cases[] {
        { 65, 127, 0, 0, 0, 0, 60, std::sqrt (7.0f / 12.0f) },
        { 1, 64, 0, 0, 0, 0, 60, 1.0f },
        { 65, 127, 0, 0, 0, 0, 53, 0.0f },   // 12 steps below still starts, silently
        { 65, 127, 0, 0, 0, 0, 52, -1.0f },  // 13 steps below does not
        { 1, 64, 0, 0, 0, 0, 76, 0.0f },
        { 1, 64, 0, 0, 0, 0, 77, -1.0f },
        { 1, 127, 20, 60, 0, 0, 40, std::sqrt (0.5f) },
        { 1, 127, 20, 60, 0, 0, 20, -1.0f },
        { 1, 127, 0, 0, 80, 100, 90, std::sqrt (0.5f) },
        { 1, 127, 0, 0, 80, 100, 100, -1.0f },
        { 1, 127, 20, 60, 80, 100, 70, 1.0f },
    };
    for (const auto& c : cases)
    {
        sampler.clearSounds();
        addSound (makeSine (441.0, rate, 24000, 0.5f), [&c] (SampleZone& z)
        {
            z.loVel = c.loVel;
            z.hiVel = c.hiVel;
            z.xfinLo = c.xfinLo;
            z.xfinHi = c.xfinHi;
            z.xfoutLo = c.xfoutLo;
            z.xfoutHi = c.xfoutHi;
        });
        // Dividing by 127 maps the case's 0..127 step onto the float velocity that JUCE's noteOn
        // takes.
        play (60, (float) c.velocity / 127.0f);
        const auto voices = sounding();
        if (c.expectedGain < 0.0f)
            EXPECT_TRUE (voices.empty()) << "velocity " << c.velocity;
        else
        {
            // Exactly one voice must be active, because the layer is the only sound.
            ASSERT_EQ (voices.size(), 1u) << "velocity " << c.velocity;
            EXPECT_NEAR (voices[0].second, c.expectedGain, 1.0e-5f) << "velocity " << c.velocity;
        }
        render (blockSize, at (0, juce::MidiMessage::allNotesOff (1)));
    }
}

TEST_F (VeskSamplerTest, AnUpperLayerSoundsAtItsSoftEdgeLevel)
{
    addSound (makeSine (441.0, rate, 24000, 0.5f), [] (SampleZone& z) { z.loVel = 65; });
    const auto full = render (4800, at (0, juce::MidiMessage::noteOn (1, 60, 100.0f / 127.0f)));
    render (blockSize, at (0, juce::MidiMessage::allNotesOff (1)));
    // The same note is played at the edge velocity 60, five steps below the layer's loVel of 65.
    const auto edge = render (4800, at (0, juce::MidiMessage::noteOn (1, 60, 60.0f / 127.0f)));

    // Gains scale with velocity too: compare the ratio with the velocity taken out.
    const auto ratio = (rmsOf (edge, 0, 480, 4000) / (60.0f / 127.0f)) / (rmsOf (full, 0, 480, 4000) / (100.0f / 127.0f));
    EXPECT_NEAR (ratio, std::sqrt (7.0f / 12.0f), 0.01f);
}

TEST_F (VeskSamplerTest, RoundRobinTakesTurnsPerNoteAndReleaseTriggersDoNotAdvance)
{
    // Index 0 stays null so that position[p] matches the zone's seqPos p of 1 to 3.
    const juce::SynthesiserSound* position[4] {};
    for (int p = 1; p <= 3; ++p)
        position[p] = addSound (makeSine (441.0, rate, 24000, 0.5f), [p] (SampleZone& z)
        {
            z.seqLen = 3;
            z.seqPos = p;
        });
    // The release-trigger sound shares the note with the three round-robin sounds but takes no
    // turn of its own.
    addSound (makeSine (441.0, rate, 24000, 0.5f), [] (SampleZone& z) { z.release = true; });

    std::vector<const juce::SynthesiserSound*> played;
    const auto hit = [this, &played] (int note)
    {
        play (note, 0.8f);
        // Right after note-on, only the round-robin voice is active, so front() is its sound.
        played.push_back (sounding().front().first);
        release (note); // also fires the release trigger, which must not move the turn on
        // The release trigger's voice is still sounding, so it is stopped before the next hit.
        render (blockSize, at (0, juce::MidiMessage::allNotesOff (1)));
    };

    hit (60);
    hit (60);
    hit (62); // another note keeps its own counter
    hit (60);
    hit (60);
    // Note 60 plays 1, 2, then 3 and wraps to 1, while note 62 starts from 1 on its own counter.
    const std::vector<const juce::SynthesiserSound*> expected { position[1], position[2], position[1], position[3],
                                                                position[1] };
    EXPECT_EQ (played, expected);
}

TEST_F (VeskSamplerTest, ReleaseTriggersSoundAtNoteOffWithinTheirVelocityRange)
{
    auto* releaseSound = addSound (makeSine (441.0, rate, 24000, 0.5f), [] (SampleZone& z)
    {
        z.release = true;
        // With loVel 64, the release layer is chosen by the velocity of the preceding note-on.
        z.loVel = 64;
    });
    addSound (makeSine (441.0, rate, 24000, 0.5f));

    play (60, 100.0f / 127.0f);
    ASSERT_EQ (sounding().size(), 1u);
    EXPECT_NE (sounding()[0].first, releaseSound);
    // The envelope's zero release ends the main voice, leaving only the release trigger active.
    release (60);
    ASSERT_EQ (sounding().size(), 1u);
    EXPECT_EQ (sounding()[0].first, releaseSound);

    render (blockSize, at (0, juce::MidiMessage::allNotesOff (1)));
    play (60, 30.0f / 127.0f);
    release (60);
    EXPECT_TRUE (sounding().empty()); // the note-on velocity 30 lies below the release layer
}

TEST_F (VeskSamplerTest, DrumModeIgnoresNoteOffsAndARepeatedHitReplacesItsOwnVoice)
{
    sampler.drumMode = true;
    addSound (makeSine (441.0, rate, 24000, 0.5f));
    // The note-off at 4800 arrives long before the 24000-frame sample ends.
    const auto out = render (36000, both (at (0, juce::MidiMessage::noteOn (1, 60, 1.0f)),
                                          at (4800, juce::MidiMessage::noteOff (1, 60))));
    // The end is checked within 300 frames of the sample's last frame.
    EXPECT_NEAR (lastAudibleSample (out), 24000, 300); // runs to the sample's end

    play (60, 1.0f);
    play (60, 1.0f);
    // The second hit on note 60 takes over the first hit's voice rather than adding a second one.
    EXPECT_EQ (sounding().size(), 1u);
}

TEST_F (VeskSamplerTest, OneShotPlaysToTheEndEvenWhereTheZoneLoops)
{
    struct Case { bool oneShot; int expectedEnd; /* -1: still sounding at the end of the render */ };
    for (const auto c : { Case { true, 24000 }, Case { false, -1 } })
    {
        sampler.clearSounds();
        // One-shot is set on both the sampler and every voice, and the long release is set per
        // voice.
        sampler.oneShot = c.oneShot;
        forEachVoice ([&c] (VeskSamplerVoice& v)
        {
            v.settings.oneShot = c.oneShot;
            v.settings.envelope.release = 2.0f;
        });
        addSound (makeSine (441.0, rate, 24000, 0.5f), [] (SampleZone& z)
        {
            z.loopMode = 1;
            z.loopStart = 4800;
            z.loopEnd = 19200;
        });
        const auto out = render (48000, both (at (0, juce::MidiMessage::noteOn (1, 60, 1.0f)),
                                              at (4800, juce::MidiMessage::noteOff (1, 60))));
        if (c.expectedEnd < 0)
            EXPECT_GT (lastAudibleSample (out), 47000) << "looping through the release";
        else
            EXPECT_NEAR (lastAudibleSample (out), c.expectedEnd, 300);
        sampler.allNotesOff (0, false);
    }
}

TEST_F (VeskSamplerTest, LoopsHoldTheNoteUntilTheirRulesEnd)
{
    struct Case { const char* what; int loopMode; float rangeStart, rangeEnd; int expectedEnd; };
    const Case cases[] {
        { "no loop", 0, 0.0f, 1.0f, 24000 },
        { "range loop while held", 0, 0.25f, 0.75f, -1 },
        { "zone loop always, through the release", 1, 0.0f, 1.0f, -1 },
        { "zone loop until released, then to the end", 2, 0.0f, 1.0f, 24000 + 36000 - 19200 },
    };
    for (const auto& c : cases)
    {
        sampler.clearSounds();
        forEachVoice ([&c] (VeskSamplerVoice& v)
        {
            // These range settings are fractions of the sample: 0.25..0.75 covers frames
            // 6000..18000 of the 24000.
            v.settings.loopStart = c.rangeStart;
            v.settings.loopEnd = c.rangeEnd;
            v.settings.envelope.release = 2.0f;
        });
        addSound (makeSine (441.0, rate, 24000, 0.5f), [&c] (SampleZone& z)
        {
            z.loopMode = c.loopMode;
            z.loopStart = 4800;
            z.loopEnd = 19200;
        });
        // Held past the sample's end (for the range loop), released at 36000 only in the last case.
        const auto noteOffAt = c.loopMode == 2 ? 36000 : 90000;
        const auto out = render (80000, both (at (0, juce::MidiMessage::noteOn (1, 60, 1.0f)),
                                              at (noteOffAt, juce::MidiMessage::noteOff (1, 60))));
        if (c.expectedEnd < 0)
            EXPECT_GT (lastAudibleSample (out), 79000) << c.what;
        else
            EXPECT_NEAR (lastAudibleSample (out), c.expectedEnd, 14400 + 300) << c.what;
        sampler.allNotesOff (0, false);
    }
}

TEST_F (VeskSamplerTest, StartEndReverseAndOffsetChooseTheFramesPlayed)
{
    constexpr int length = 4800;
    struct Case { const char* what; float start, end; bool reverse; int offset; float firstValue; int frames; };
    // makeRamp's value at a frame follows its position, so the first output value shows where
    // playback began: frame 2400 of 4800 reads 0.5, and an offset of 1200 reads 0.25. An offset of
    // 4000 lies past the end frame 2400, so nothing plays.
    const Case cases[] {
        { "whole sample", 0.0f, 1.0f, false, 0, 0.0f, length },
        { "start and end both 0.5 play on to the end", 0.5f, 0.5f, false, 0, 0.5f, length / 2 },
        { "reverse starts at the later point and ignores the offset", 0.0f, 0.5f, true, 1000, 0.5f, length / 2 },
        { "an offset moves the start", 0.0f, 1.0f, false, 1200, 0.25f, length - 1200 },
        { "an offset beyond the end ends at once", 0.0f, 0.5f, false, 4000, -1.0f, 0 },
    };
    for (const auto& c : cases)
    {
        sampler.clearSounds();
        forEachVoice ([&c] (VeskSamplerVoice& v)
        {
            v.settings.sampleStart = c.start;
            v.settings.sampleEnd = c.end;
            v.settings.reverse = c.reverse;
        });
        addSound (makeRamp (length), [&c] (SampleZone& z) { z.offset = c.offset; });
        // The output is a single channel, so channel 0 holds the whole result.
        const auto out = render (2 * length, at (0, juce::MidiMessage::noteOn (1, 60, 1.0f)), 1);
        // The threshold is tiny because the ramp starts at zero. Adding 1 turns the last audible
        // index into a frame count.
        const auto audible = lastAudibleSample (out, 1.0e-6f) + 1;
        if (c.firstValue < 0.0f)
        {
            EXPECT_EQ (audible, 0) << c.what;
            EXPECT_TRUE (sounding().empty()) << c.what;
            continue;
        }
        EXPECT_NEAR (out.getSample (0, 0), c.firstValue, 0.002f) << c.what;
        EXPECT_NEAR (audible, c.frames, 10) << c.what;
        if (c.reverse)
        {
            // Reverse playback falls from its starting value.
            EXPECT_LT (out.getSample (0, 100), out.getSample (0, 0)) << c.what;
        }
        sampler.allNotesOff (0, false);
    }
}

TEST_F (VeskSamplerTest, MonoRetriggersTheHeldNoteAndFiresReleaseTriggersAtTheLastRelease)
{
    sampler.monoMode = true;
    addSound (makeSine (441.0, rate, 48000, 0.5f));
    auto* releaseSound = addSound (makeSine (441.0, rate, 24000, 0.5f), [] (SampleZone& z) { z.release = true; });

    // The second note arrives while the first is held, at a different velocity.
    play (60, 0.4f);
    play (64, 0.9f);
    release (64);
    int active = 0;
    forEachVoice ([&active] (VeskSamplerVoice& v)
    {
        // After 64 is released, exactly one held voice must remain, and it must be back on note
        // 60.
        if (v.isVoiceActive() && v.isKeyDown())
        {
            ++active;
            EXPECT_EQ (v.getCurrentlyPlayingNote(), 60);
        }
    });
    EXPECT_EQ (active, 1);

    // Releasing the last held note is what fires the release trigger.
    release (60);
    ASSERT_FALSE (sounding().empty());
    // back() is taken because the voice index order of the release voice is not fixed.
    EXPECT_EQ (sounding().back().first, releaseSound);
}

TEST_F (VeskSamplerTest, PanAndOutputChannels)
{
    addSound (makeSine (441.0, rate, 24000, 0.5f), [] (SampleZone& z) { z.pan = -1.0f; });
    const auto stereo = render (4800, at (0, juce::MidiMessage::noteOn (1, 60, 1.0f)));
    // Hard left carries the sine's full 0.5 peak on channel 0, while channel 1 stays silent.
    EXPECT_NEAR (stereo.getMagnitude (0, 0, 4800), 0.5f, 0.01f);
    EXPECT_LT (stereo.getMagnitude (1, 0, 4800), 1.0e-6f);
}

TEST_F (VeskSamplerTest, TremoloPickingRestartsTheSampleWithEachStroke)
{
    forEachVoice ([] (VeskSamplerVoice& v)
    {
        // At 10 strokes per second and 48 kHz, a stroke falls every 4800 frames. A time
        // randomisation of 0 keeps the strokes evenly spaced.
        v.settings.tremoloOn = true;
        v.settings.tremoloRate = 10.0f;
        v.settings.tremoloTimeRand = 0.0f;
        v.settings.tremoloVolRand = 1.0f;
    });
    addSound (makeRamp (2400));
    const auto out = render (14400, at (0, juce::MidiMessage::noteOn (1, 60, 1.0f)), 1);

    // A stroke every 4800 samples: the short ramp sounds again after each, where it would have ended.
    for (const auto stroke : { 0, 4800, 9600 })
    {
        // The 2400-frame ramp still sounds 2000 frames after each stroke and has finished by 3000.
        EXPECT_GT (std::abs (out.getSample (0, stroke + 2000)), 0.05f) << stroke;
        EXPECT_LT (std::abs (out.getSample (0, stroke + 3000)), 1.0e-6f) << stroke;
    }
    // The voice stays active across the gaps between strokes.
    EXPECT_FALSE (sounding().empty());
}

TEST_F (VeskSamplerTest, AOneShotInTremoloEndsAfterItsLengthWithoutAClick)
{
    sampler.oneShot = true;
    forEachVoice ([] (VeskSamplerVoice& v)
    {
        v.settings.oneShot = true;
        v.settings.tremoloOn = true;
        v.settings.tremoloRate = 10.0f;
        v.settings.tremoloTimeRand = 0.0f;
        v.settings.tremoloVolRand = 1.0f;
    });
    // A steady tone that ends between two strokes: cut there, its last frame would step to silence.
    addSound (makeSine (441.0, rate, 22000, 0.5f));
    const auto out = render (48000, both (at (0, juce::MidiMessage::noteOn (1, 60, 1.0f)),
                                          at (2400, juce::MidiMessage::noteOff (1, 60))));

    const auto end = lastAudibleSample (out);
    // The end is checked within 480 frames (10 ms) of the sample's 22000 frames.
    EXPECT_NEAR (end, 22000, 480);
    const auto millisecond = (int) rate / 1000;
    // The peak is taken over the 10 ms that end 1 ms before the last audible frame.
    const auto peakBefore = out.getMagnitude (0, end - 11 * millisecond, 10 * millisecond);
    EXPECT_GT (peakBefore, 0.05f);
    // The last millisecond must stay below 30 % of that peak, which shows the level fades rather
    // than dropping at once.
    EXPECT_LT (out.getMagnitude (0, end - millisecond, millisecond + 1), 0.3f * peakBefore);
    EXPECT_TRUE (sounding().empty());
}

TEST_F (VeskSamplerTest, ARetiredSoundPlaysToItsNaturalEndAndIsFreedOnTheMessageThreadAfterwards)
{
    // Each case is rendered twice, with and without retiring the sounds at sample 4800: the voice must not
    // hear the difference, whether it is held, already releasing or a one-shot.
    struct Case { const char* name; bool oneShot; int noteOffAt; };
    const Case cases[] {
        { "held, released after the retiring", false, 9600 },
        { "released before the retiring", false, 3600 },
        { "one-shot", true, -1 },
    };
    // retireAt lies in the block that starts at 4608 (4800 / 256 = 18.75), so the retiring happens
    // before that block renders.
    constexpr int retireAt = 4800, length = 24000;
    forEachVoice ([] (VeskSamplerVoice& v) { v.settings.envelope.release = 0.1f; });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        sampler.oneShot = c.oneShot;
        forEachVoice ([&c] (VeskSamplerVoice& v) { v.settings.oneShot = c.oneShot; });

        const auto renderCase = [&] (bool retire)
        {
            // Each render starts from a fresh sound list holding a new 14400-frame sine.
            sampler.clearSounds();
            addSound (makeSine (441.0, rate, 14400, 0.5f));
            return render (length, [&] (juce::MidiBuffer& midi, int start, int blockLength)
            {
                at (0, juce::MidiMessage::noteOn (1, 60, 1.0f)) (midi, start, blockLength);
                if (c.noteOffAt >= 0)
                    at (c.noteOffAt, juce::MidiMessage::noteOff (1, 60)) (midi, start, blockLength);
                // Retiring is called from the event callback, so it takes effect between blocks,
                // as it would during live rendering.
                if (retire && start <= retireAt && retireAt < start + blockLength)
                    sampler.retireAllSounds();
            });
        };

        const auto reference = renderCase (false);
        const auto retired = renderCase (true);
        // After the retired render, the sampler holds no sounds for new notes.
        EXPECT_EQ (sampler.getNumSounds(), 0);
        // Sound past 7200 frames shows the voice carried on after the retiring.
        EXPECT_GT (lastAudibleSample (retired), retireAt + 2400);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (retired.getSample (channel, i), reference.getSample (channel, i)) << i;

        // The voice has ended on the rendering thread, which only let go of the sound.
        EXPECT_TRUE (sounding().empty());
        // The retired sound is kept until freeRetiredSounds is called, which these tests do
        // outside rendering.
        EXPECT_EQ (sampler.getNumRetiredSounds(), 1);
        sampler.freeRetiredSounds();
        EXPECT_EQ (sampler.getNumRetiredSounds(), 0);
    }
}

TEST_F (VeskSamplerTest, NewNotesPlayOnlyTheNewSoundsAndARepeatedHitReplacesARetiredOne)
{
    // A drum pad whose zone loops rings until it is hit again, also across a rebuild.
    sampler.drumMode = true;
    const auto* old = addSound (makeSine (441.0, rate, 4800, 0.5f), [] (SampleZone& z)
    {
        z.loopMode = 1;
        z.loopStart = 1000;
        z.loopEnd = 2000;
    });
    play (60, 1.0f);
    sampler.retireAllSounds();
    // 9600 frames is twice the sample's length, so only the zone loop can keep the retired sound
    // playing.
    render (9600);
    ASSERT_EQ (sounding().size(), 1u);
    EXPECT_EQ (sounding()[0].first, old);

    play (62, 1.0f); // no sound for it any more
    // Note 62 has no sound to play, so the count stays at the one ringing voice.
    EXPECT_EQ (sounding().size(), 1u);

    const auto* successor = addSound (makeSine (441.0, rate, 48000, 0.5f));
    // In drum mode, this hit replaces the voice still playing the retired sound with the new one.
    play (60, 1.0f);
    ASSERT_EQ (sounding().size(), 1u);
    EXPECT_EQ (sounding()[0].first, successor);
}
