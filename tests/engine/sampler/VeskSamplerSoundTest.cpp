/*
 * Checks VeskSamplerSound on its own, without a sampler. It covers the normalisation gain the
 * sound derives from a sample's level, and how much of a file it reads through a JUCE
 * AudioFormatReader along with the silent frames it appends. It also covers how applyZone limits
 * SampleZone fields. Each sound is built from a synthetic sine or from a WAV written to a
 * temporary folder.
 */
#include "engine/sampler/VeskSamplerSound.h"
#include "support/SampleFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <limits>

using namespace testing_support;

namespace
{
    constexpr double rate = 48000.0;

    // Sets bits 0 to 127, so the sound answers every MIDI note.
    juce::BigInteger allNotes()
    {
        juce::BigInteger notes;
        notes.setRange (0, 128, true);
        return notes;
    }
}

TEST (VeskSamplerSoundTest, NormalisationGainBringsTheOpeningToACommonLoudness)
{
    // The expected gains fit a target RMS of 0.14 held between 0.3 and 4. A sine's RMS is
    // amplitude / √2, so full scale gives 0.14 / 0.707 ≈ 0.2, which is raised to 0.3. An amplitude
    // of 0.01 gives 0.14 / 0.00707 ≈ 19.8, which is cut to 4.
    struct Case { float amplitude; float expected; };
    const Case cases[] {
        { 1.0f, 0.3f },                          // a full-scale sine is turned down to the floor
        { 0.2f, 0.14f / (0.2f / std::sqrt (2.0f)) }, // rms-limited
        { 0.01f, 4.0f },                         // a quiet one is turned up to the ceiling
        { 0.0f, 1.0f },                          // silence is left alone
    };
    for (const auto& c : cases)
    {
        const VeskSamplerSound sound ("sine", makeSine (441.0, rate, 48000, c.amplitude), rate, allNotes(), 60);
        EXPECT_NEAR (sound.normGain, c.expected, 0.002f) << "amplitude " << c.amplitude;
    }
}

TEST (VeskSamplerSoundTest, ReadsAtMostTheLengthLimitWithSilentGuardFrames)
{
    TempFolder folder;
    const auto file = folder.child ("one-second.wav");
    writeWav (file, makeSine (441.0, rate, 48000, 0.5f, 2), rate);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    ASSERT_NE (reader, nullptr);

    // The last argument limits the read: 0.5 at 48 kHz keeps 24000 of the file's 48000 frames.
    const VeskSamplerSound sound ("one-second", *reader, allNotes(), 60, 0.5);
    EXPECT_EQ (sound.length, 24000);
    EXPECT_EQ (sound.audio.getNumChannels(), 2);
    EXPECT_EQ (sound.audio.getNumSamples(), 24000 + VeskSamplerSound::guardFrames);
    EXPECT_EQ (sound.audio.getMagnitude (24000, VeskSamplerSound::guardFrames), 0.0f);
    // A peak above 0.49 shows the stored frames keep the source's 0.5 amplitude instead of being
    // scaled by normGain.
    EXPECT_GT (sound.audio.getMagnitude (0, 24000), 0.49f);
}

TEST (VeskSamplerSoundTest, ZoneFieldsAreLimitedBeforeAnyVoiceSeesThem)
{
    VeskSamplerSound sound ("sine", makeSine (441.0, rate, 1000, 0.5f), rate, allNotes(), 60);
    SampleZone zone;
    zone.loVel = -5;
    zone.hiVel = 400;
    zone.gain = std::numeric_limits<float>::quiet_NaN();
    zone.pan = std::numeric_limits<float>::infinity();
    zone.seqLen = 0;
    zone.seqPos = -3;
    zone.loopMode = 1;
    zone.loopStart = -50;
    zone.loopEnd = 5000; // beyond the sample: cut to two frames before its end
    zone.offset = 99999;
    zone.tune = 1000000;
    // Expected results: velocities are clamped to 0..127, and a non-finite gain and pan fall back
    // to 1 and 0. Sequence length and position are raised to 1, loop start to 0, the loop end is
    // cut to 998 of the 1000 frames, and the offset is cut to the length.
    sound.applyZone (zone);

    EXPECT_EQ (sound.loVel, 0);
    EXPECT_EQ (sound.hiVel, 127);
    EXPECT_EQ (sound.gain, 1.0f);
    EXPECT_EQ (sound.pan, 0.0f);
    EXPECT_EQ (sound.seqLength, 1);
    EXPECT_EQ (sound.seqPosition, 1);
    EXPECT_EQ (sound.loopStart, 0);
    EXPECT_EQ (sound.loopEnd, 998);
    EXPECT_EQ (sound.loopMode, 1);
    EXPECT_EQ (sound.offset, 1000);
    EXPECT_LE (sound.tune, 4800);

    zone.gain = 9.0f;
    zone.loopStart = 700;
    zone.loopEnd = 700; // a loop that does not start before its end is switched off
    sound.applyZone (zone);
    // 9 is clamped to the same ceiling of 4 that the normalisation gain uses.
    EXPECT_EQ (sound.gain, 4.0f);
    EXPECT_EQ (sound.loopMode, 0);
}
