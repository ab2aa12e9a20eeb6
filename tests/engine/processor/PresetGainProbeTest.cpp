/*
 * Checks measurePresetGain on fresh processors. A silent patch gets a fallback gain of 0.4, and
 * louder patches get smaller gains with 0.05 as the floor. The compressor amount takes back its
 * make-up gain. Fixed seeds give identical results whatever the host rate or block size. Measuring
 * changes no parameter and leaves the saved state as it was, and the preset manager's measureGain
 * returns the same number.
 */
#include "engine/processor/AmbrelProcessor.h"
#include "support/OfflineRender.h"

#include "support/Parameters.h"

#include <gtest/gtest.h>

#include <map>

using namespace testing_support;

namespace
{
    // 12 dB as an amplitude ratio: 10^(12 / 20) ≈ 3.98107.
    constexpr float compressorMakeUp = 3.98107f; // 12 dB

    using Patch = std::vector<std::pair<const char*, float>>;

    void apply (AmbrelProcessor& processor, const Patch& patch)
    {
        for (const auto& [id, value] : patch)
            testing_support::setRawParameter (processor.parameters, id, value);
    }

    // A new processor per call keeps earlier measurements from affecting this one; seed 11 fixes
    // the random numbers, and COMP_AMOUNT is always written, 0 unless given.
    float measure (const Patch& patch, float compressorAmount = 0.0f)
    {
        AmbrelProcessor processor;
        apply (processor, patch);
        testing_support::setRawParameter (processor.parameters, "COMP_AMOUNT", compressorAmount);
        processor.setRandomSeeds (11);
        return processor.measurePresetGain();
    }

    // Both oscillators on resynthesis of a harmonic set that is all zero: nothing sounds.
    AmbrelProcessor& makeSilent (AmbrelProcessor& processor)
    {
        apply (processor, { { "OSC_WAVEFORM", (float) OscWaveform::Resynth }, { "OSC2_WAVEFORM", (float) OscWaveform::Resynth } });
        processor.setHarmonics ({ 0.0f, 0.0f, 0.0f });
        return processor;
    }

    const Patch veryLoud { { "OSC_WAVEFORM", (float) OscWaveform::Square }, { "OSC2_WAVEFORM", (float) OscWaveform::Saw },
                           { "OSC_MIX", 0.5f }, { "UNISON_VOICES", 6.0f }, { "SUB_LEVEL", 1.0f }, { "NOISE_LEVEL", 1.0f },
                           { "OCTAVE_LEVEL", 1.0f }, { "FILTER_DRIVE", 1.0f }, { "FILTER_RESONANCE", 1.0f },
                           { "GAIN", 1.0f }, { "VELOCITY_DEPTH", 0.0f } };

    // A patch that draws random numbers in every voice: noise and spread unison.
    const Patch randomised { { "NOISE_LEVEL", 0.6f }, { "UNISON_VOICES", 4.0f }, { "UNISON_SPREAD", 0.8f },
                             { "DETUNE", 0.5f }, { "ATTACK_NOISE", 0.7f } };
}

TEST (PresetGainProbeTest, SilentPatchesGetTheFallbackGainLessTheCompressorMakeUp)
{
    for (const auto compressor : { 0.0f, 1.0f })
    {
        AmbrelProcessor processor;
        testing_support::setRawParameter (makeSilent (processor).parameters, "COMP_AMOUNT", compressor);
        // Full compression divides the fallback by the whole make-up: 0.4 / 3.98107 ≈ 0.1005.
        EXPECT_NEAR (processor.measurePresetGain(), compressor == 0.0f ? 0.4f : 0.1005f, 0.0001f) << compressor;
    }
    // A GAIN of 0 also counts as silent.
    EXPECT_FLOAT_EQ (measure ({ { "GAIN", 0.0f } }), 0.4f);
}

TEST (PresetGainProbeTest, LouderPatchesGetSmallerGainsWithinTheLimits)
{
    const auto normal = measure ({});
    const auto loud = measure (veryLoud);
    EXPECT_GT (normal, 0.05f);
    EXPECT_LT (normal, 0.62f);
    EXPECT_GE (loud, 0.05f);
    EXPECT_LT (loud, normal);

    // The compressor's make-up gain of 12 dB is taken back, down to the lower limit.
    EXPECT_NEAR (measure ({}, 1.0f), juce::jmax (0.05f, normal / compressorMakeUp), 1.0e-5f);
    // Half the amount takes back half the make-up in decibels, 6 dB, which is a division by its
    // square root, about 1.995.
    EXPECT_NEAR (measure ({}, 0.5f), juce::jmax (0.05f, normal / std::sqrt (compressorMakeUp)), 1.0e-5f);
    // The loud patch under full compression falls to the floor.
    EXPECT_FLOAT_EQ (measure (veryLoud, 1.0f), 0.05f);
}

TEST (PresetGainProbeTest, FixedRandomNumbersRepeatExactlyAndTheHostRateDoesNotMatter)
{
    const auto measureAt = [] (double hostRate, int blockSize)
    {
        AmbrelProcessor processor;
        apply (processor, randomised);
        processor.prepareToPlay (hostRate, blockSize);
        // A note is rendered first, so the measurement starts from a processor that has already
        // played at this rate.
        renderOffline (processor, 2, 4 * blockSize, blockSize, [] (juce::MidiBuffer& midi, int start, int)
        {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48, 0.9f), 0);
        });
        processor.setRandomSeeds (5);
        const auto first = processor.measurePresetGain();
        processor.setRandomSeeds (5);
        // The same seed gives a bit-identical gain.
        EXPECT_EQ (processor.measurePresetGain(), first) << hostRate;
        // Without fixed numbers the voices vary a little from call to call, and no more.
        EXPECT_NEAR (processor.measurePresetGain(), first, 0.1f * first) << hostRate;
        return first;
    };

    const auto at44 = measureAt (44100.0, 512);
    // EXPECT_EQ rather than a tolerance: the result must not depend on the host rate or block size
    // at all.
    EXPECT_EQ (measureAt (96000.0, 1024), at44);
    EXPECT_EQ (measureAt (22050.0, 64), at44);
}

TEST (PresetGainProbeTest, MeasuringChangesNoParameterAndReachesThePresetLibrary)
{
    AmbrelProcessor processor;
    apply (processor, randomised);
    std::map<juce::String, float> before;
    // Values are keyed by parameter ID so each one can be compared after measuring.
    for (auto* parameter : processor.getParameters())
        before[dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID()] = parameter->getValue();
    juce::MemoryBlock stateBefore;
    processor.getStateInformation (stateBefore);

    processor.setRandomSeeds (3);
    const auto direct = processor.measurePresetGain();
    processor.setRandomSeeds (3);
    // The preset manager's measureGain, reseeded alike, must give exactly the direct result.
    EXPECT_EQ (processor.presetManager.measureGain(), direct);

    for (auto* parameter : processor.getParameters())
        EXPECT_EQ (parameter->getValue(), before[dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID()]);
    juce::MemoryBlock stateAfter;
    processor.getStateInformation (stateAfter);
    EXPECT_EQ (stateAfter, stateBefore);
}
