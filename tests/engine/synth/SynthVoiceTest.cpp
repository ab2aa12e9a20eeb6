/*
 * Tests SynthVoice in two ways. oscillatorSample and lfoSample are called directly, with phase,
 * increment and hold state supplied by the test. Other checks play notes through VoiceRig: resynth
 * with and without a bank, pitch and master tune, glide, release length, repeatable renders,
 * velocity-scaled attack, the mod wheel and drum-kit notes. Tests that render build their own rig
 * or voice, except the glide and drum tests, which play several notes in a row on one rig and
 * depend on that order.
 */
#include "engine/drums/DrumPieceModel.h"
#include "engine/synth/HarmonicWavetableBank.h"
#include "engine/synth/OscillatorMath.h"
#include "support/CaseNames.h"
#include "support/SpectrumProbe.h"
#include "support/VoiceRig.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::VoiceRig;

namespace
{
    // Casts the waveform to int for oscillatorSample. A pulse of 0.5 and a position of 0 are the
    // defaults.
    float sampleOf (SynthVoice& voice, float phase, OscWaveform waveform, float dt, float pulse = 0.5f, float position = 0.0f)
    {
        return voice.oscillatorSample (phase, (int) waveform, dt, pulse, position);
    }
}

TEST (SynthVoiceOscillator, PulseWidthIsClampedToFivePercentFromEitherEdge)
{
    SynthVoice voice;
    // About 77 phases with a small increment. Out-of-range widths must give exactly the same
    // samples as the 5 % and 95 % limits.
    for (float phase = 0.0f; phase < 1.0f; phase += 0.013f)
    {
        EXPECT_EQ (sampleOf (voice, phase, OscWaveform::Square, 0.001f, 0.01f), sampleOf (voice, phase, OscWaveform::Square, 0.001f, 0.05f));
        EXPECT_EQ (sampleOf (voice, phase, OscWaveform::Square, 0.001f, 0.99f), sampleOf (voice, phase, OscWaveform::Square, 0.001f, 0.95f));
    }
}

TEST (SynthVoiceOscillator, ResynthPlaysASineWithoutABankAndSilenceWithAnAllZeroBank)
{
    VoiceRig rig;
    HarmonicWavetableBank bank;
    rig.voice->settings.oscWaveform = OscWaveform::Resynth;
    rig.voice->settings.filterModel = FilterModel::Clean;
    rig.voice->settings.harmonicBank = &bank;
    rig.noteOn (69);
    // The bank has not been rebuilt yet here, and the voice must still sound 440 Hz above 0.05.
    auto sine = rig.render (8192);
    EXPECT_GT (testing_support::amplitudeAt (sine.getReadPointer (0, 4096), 4096, 440.0, VoiceRig::sampleRate), 0.05);

    const std::vector<float> zeros (16, 0.0f);
    bank.rebuild (zeros.data(), (int) zeros.size());
    // No new note-on happens, so the rebuilt all-zero bank must silence the note that is already
    // playing. Only the second half of the render is checked.
    auto silent = rig.render (8192);
    EXPECT_LT (silent.getMagnitude (0, 4096, 4096), 1.0e-6f);
}

TEST (SynthVoiceOscillator, OrganMatchesTheDrawbarSumAndKeepsTheMinimumDivisor)
{
    SynthVoice voice;
    // Drawbar d sounds sin (ratios[d] x 2pi x phase), with its level as the weight.
    constexpr float ratios[] { 0.5f, 1.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f };
    for (const auto& levels : { std::array<float, 9> { 0.8f, 0.6f, 1.0f, 0.8f, 0.4f, 0.5f, 0.2f, 0.2f, 0.4f },
                                std::array<float, 9> { 0.0f, 0.0f, 0.2f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f } })
    {
        voice.settings.drawbars = levels;
        float total = 0.0f;
        for (auto l : levels)
            total += l;
        // With dt = 0.07, ratio x dt < 0.48 drops drawbars near Nyquist. Ratio 8 gives 0.56 and is
        // left out, while ratio 6 gives 0.42 and stays.
        for (float dt : { 0.001f, 0.07f })
            for (float phase = 0.0f; phase < 1.0f; phase += 0.0173f)
            {
                double expected = 0.0;
                for (int d = 0; d < 9; ++d)
                    if (levels[(size_t) d] > 0.001f && ratios[d] * dt < 0.48f)
                        expected += levels[(size_t) d] * std::sin (ratios[d] * 6.283185307179586 * phase);
                // The divisor never falls below 0.6. The first set sums to 5.1; the second sums to
                // 0.4 and is still divided by 0.6.
                expected /= std::max (total, 0.6f);
                EXPECT_NEAR (sampleOf (voice, phase, OscWaveform::Organ, dt), expected, 1.0e-5) << phase;
            }
    }
}

TEST (SynthVoiceLfo, SampleAndHoldDrawsOncePerCycle)
{
    SynthVoice voice;
    float held = 0.0f;
    bool armed = false;
    // held and armed carry the state between calls. Phase 0 draws a value, and phases 0.01 and 0.6
    // keep it.
    const auto first = voice.lfoSample (0.0f, (int) LfoWaveform::SampleAndHold, held, armed);
    EXPECT_EQ (voice.lfoSample (0.01f, (int) LfoWaveform::SampleAndHold, held, armed), first);
    EXPECT_EQ (voice.lfoSample (0.6f, (int) LfoWaveform::SampleAndHold, held, armed), first);
    // The phase wrapping back (0.6 to 0.005) starts a new cycle and must draw a new value.
    EXPECT_NE (voice.lfoSample (0.005f, (int) LfoWaveform::SampleAndHold, held, armed), first);
}

namespace
{
    struct PitchCase
    {
        int note;
        float masterTune;
        double expectedHz;
    };

    class SynthVoicePitch : public ::testing::TestWithParam<PitchCase> {};
}

TEST_P (SynthVoicePitch, FollowsEqualTemperamentAndMasterTune)
{
    const auto& c = GetParam();
    VoiceRig rig;
    rig.voice->settings.masterTune = c.masterTune;
    rig.voice->settings.filterModel = FilterModel::Clean;
    rig.noteOn (c.note, 0.5f);
    // Master tune is in cents: 100 gives 440 x 2^(100/1200) = 466.16 Hz. A tune of 0.005 cents
    // still rounds to 440 Hz within the 1e-5 relative tolerance.
    EXPECT_NEAR (rig.voice->getTargetFrequency(), c.expectedHz, c.expectedHz * 1.0e-5);

    // The rendered fundamental sits there too, within the per-note detune of +-3 cents.
    auto audio = rig.render (32768);
    // Probes samples 8192 to 32767, skipping the note's start.
    const auto at = [&] (double hz) { return testing_support::amplitudeAt (audio.getReadPointer (0, 8192), 24576, hz, VoiceRig::sampleRate); };
    // The fundamental must be four times the level a quarter tone up.
    EXPECT_GT (at (c.expectedHz), 4.0 * at (c.expectedHz * std::exp2 (0.5 / 12.0)));
}

INSTANTIATE_TEST_SUITE_P (Notes, SynthVoicePitch,
                          ::testing::Values (PitchCase { 69, 0.0f, 440.0 }, PitchCase { 60, 0.0f, 261.6255653 },
                                             PitchCase { 81, 0.0f, 880.0 }, PitchCase { 69, 100.0f, 466.1637615 },
                                             PitchCase { 69, -50.0f, 427.4740541 }, PitchCase { 69, 0.005f, 440.0 }),
                          [] (const ::testing::TestParamInfo<PitchCase>& param)
                          {
                              const auto& c = param.param;
                              const auto note = "Note" + std::to_string (c.note);
                              return c.masterTune == 0.0f ? note : note + "_Tune" + testing_support::numberInName (c.masterTune) + "Cents";
                          });

TEST (SynthVoiceGlide, GlidesWithTheTimeConstantAndJumpsWhereItShould)
{
    VoiceRig rig;
    auto& s = rig.voice->settings;
    s.glideMode = GlideMode::On;
    s.glideTime = 0.1f;
    // A voice that never played (frequency below 10 Hz) jumps.
    rig.noteOn (57);
    // A voice that has never played jumps straight to the note's frequency.
    EXPECT_FLOAT_EQ (rig.voice->getCurrentFrequency(), 220.0f);
    rig.render (64);
    // No tail-off, so the voice is freed at once and the next note finds it free.
    rig.synth.allNotesOff (0, false);

    // On mode glides from wherever the voice was: one time constant covers 1 - 1/e of the way.
    rig.noteOn (69);
    rig.render ((int) (0.1 * VoiceRig::sampleRate));
    // After one 0.1 s time constant, 220 Hz gliding toward 440 Hz reaches 440 - 220 x e^-1, about
    // 359.1 Hz.
    EXPECT_NEAR (rig.voice->getCurrentFrequency(), 440.0 - 220.0 * std::exp (-1.0), 0.5);
    rig.synth.allNotesOff (0, false);

    // Legato only glides out of a sounding voice: a free voice jumps.
    s.glideMode = GlideMode::Legato;
    rig.noteOn (57);
    EXPECT_FLOAT_EQ (rig.voice->getCurrentFrequency(), 220.0f);

    // The legato retune jumps when the glide time is (nearly) zero.
    s.glideTime = 0.0f;
    // glideTo is called directly, as a legato retune would do, with the glide time at zero.
    rig.voice->glideTo (69);
    EXPECT_FLOAT_EQ (rig.voice->getCurrentFrequency(), 440.0f);
    EXPECT_FLOAT_EQ (rig.voice->getTargetFrequency(), 440.0f);
}

TEST (SynthVoiceNote, FixedSeedRepeatsTheRender)
{
    // Two fresh rigs with noise must render identical samples, so nothing random may differ
    // between them.
    const auto renderOnce = []
    {
        VoiceRig rig;
        rig.voice->settings.noiseLevel = 0.3f;
        rig.voice->settings.oscWaveform = OscWaveform::Saw;
        rig.noteOn (60, 0.8f);
        return rig.render (4096);
    };
    const auto a = renderOnce();
    const auto b = renderOnce();
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i));
}

namespace
{
    struct ReleaseCase
    {
        float pushedSustainAfterRelease;
    };

    class SynthVoiceRelease : public ::testing::TestWithParam<ReleaseCase> {};
}

TEST_P (SynthVoiceRelease, LastsTheReleaseTimeSetAtNoteOff)
{
    VoiceRig rig;
    auto& s = rig.voice->settings;
    s.filterModel = FilterModel::Clean;
    s.ampEnvelope = { 0.001f, 0.05f, 0.8f, 1.0f };
    rig.noteOn (69);
    rig.render (8192);
    rig.noteOff (69);

    // Later blocks push another sustain and release, as the parameter push does every block.
    const auto pushed = GetParam().pushedSustainAfterRelease;
    int blocks = 0;
    // The 400-block cap stops the loop if the voice never frees itself.
    while (rig.voice->isVoiceActive() && blocks < 400)
    {
        rig.render (VoiceRig::blockSize, [pushed] (SynthVoice& v) { v.settings.ampEnvelope = { 0.001f, 0.05f, pushed, 0.2f }; });
        ++blocks;
    }
    // Elapsed time counted in whole blocks, so the result is only as fine as one block.
    const auto seconds = blocks * VoiceRig::blockSize / VoiceRig::sampleRate;
    EXPECT_NEAR (seconds, 1.0, 0.02);
}

INSTANTIATE_TEST_SUITE_P (PushedSustain, SynthVoiceRelease,
                          ::testing::Values (ReleaseCase { 0.0f }, ReleaseCase { 0.5f }, ReleaseCase { 1.0f }),
                          [] (const ::testing::TestParamInfo<ReleaseCase>& param)
                          { return "Sustain" + testing_support::numberInName (param.param.pushedSustainAfterRelease); });

TEST (SynthVoiceNote, VelocityAndAttackFactorShapeTheAttack)
{
    VoiceRig rig;
    rig.voice->settings.ampEnvelope.attack = 0.5f;
    rig.voice->settings.velocityToAttack = 1.0f;
    rig.noteOn (60, 0.5f);
    // (1 - 1 x 0.5) x 0.5 s x a per-note factor within 1 +- 0.22.
    EXPECT_NEAR (rig.voice->getAmpEnvelopeParameters().attack, 0.25f, 0.25f * 0.22f + 1.0e-6f);
}

TEST (SynthVoiceNote, ModWheelFollowsControllerOne)
{
    SynthVoice voice;
    // CC 1 at 127 maps to 1.0. The following CC 7 must leave the wheel alone.
    voice.controllerMoved (1, 127);
    EXPECT_FLOAT_EQ (voice.getModWheel(), 1.0f);
    voice.controllerMoved (7, 0);
    EXPECT_FLOAT_EQ (voice.getModWheel(), 1.0f);
}

namespace
{
    // Ignores its arguments, so every kit note gets this same 100 Hz piece.
    DrumPieceModel testPiece (int, int, float)
    {
        DrumPieceModel piece;
        piece.frequency = 100.0f;
        piece.decay = 0.2f;
        piece.release = 0.05f;
        piece.cutoff = 8000.0f;
        piece.gain = 0.9f;
        piece.metallicLevel = 0.5f;
        return piece;
    }
}

// Notes 36 and 61 must both play the piece at 100 Hz and force unison from 5 down to 1.
TEST (SynthVoiceDrum, KitNotesPlayTheirPieceAtThePiecesFrequency)
{
    VoiceRig rig;
    rig.voice->setDrumPieceSource (&testPiece);
    rig.voice->settings.drumKit = DrumKitStyle::Rock;
    rig.voice->settings.unisonCount = 5;
    for (int note : { 36, 61 })
    {
        rig.noteOn (note);
        EXPECT_FLOAT_EQ (rig.voice->getTargetFrequency(), 100.0f);
        EXPECT_EQ (rig.voice->settings.unisonCount, 1);
        const auto audio = rig.render (4096);
        EXPECT_GT (audio.getMagnitude (0, 4096), 0.01f);
        rig.synth.allNotesOff (0, false);
    }
    // Decay 0.2 s with sustain 0: the piece dies away while the key is held, and the key's release frees it.
    rig.noteOn (36);
    // 0.3 s is longer than the 0.2 s decay, so the held piece has already faded.
    rig.render ((int) (0.3 * VoiceRig::sampleRate));
    EXPECT_LT (rig.render (4096).getMagnitude (0, 4096), 1.0e-4f);
    rig.noteOff (36);
    // 0.06 s covers the piece's 0.05 s release, after which the voice must be free.
    rig.render ((int) (0.06 * VoiceRig::sampleRate));
    EXPECT_FALSE (rig.voice->isVoiceActive());
}
