#include "engine/effects/MasterEffectsRig.h"
#include "support/FakePlayHead.h"
#include "support/OfflineRender.h"
#include "support/SharedFixtures.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
    constexpr double sampleRate = 44100.0;

    juce::AudioBuffer<float> constant (int numChannels, int numSamples, float value)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);
        return buffer;
    }

    juce::AudioBuffer<float> impulse (int numChannels, int numSamples, float value)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.setSample (channel, 0, value);
        return buffer;
    }

    HostTiming timingAt (std::optional<double> bpm)
    {
        FakePlayHead head;
        head.bpm = bpm;
        return HostTiming::read (&head);
    }
}

// At the default settings every stage is off or transparent for a centred signal, so what comes
// out is the limiter's curve alone.
TEST (MasterEffectsTest, DefaultChainIsTransparentUpToTheLimiterKnee)
{
    struct Case { float in, out; };
    const Case cases[] { { 0.0f, 0.0f }, { 0.5f, 0.5f }, { 0.8f, 0.8f }, { -0.8f, -0.8f },
                         { 1.0f, 0.8f + 0.2f * std::tanh (1.0f) }, { -0.9f, -(0.8f + 0.2f * std::tanh (0.5f)) },
                         { 10.0f, 1.0f }, { -10.0f, -1.0f } };
    for (const auto& c : cases)
    {
        MasterEffectsRig rig;
        auto audio = constant (2, 2048, c.in);
        rig.process (audio);
        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_NEAR (audio.getSample (channel, 2047), c.out, 1.0e-6f) << "input " << c.in;
            EXPECT_LE (std::abs (audio.getSample (channel, 2047)), 1.0f);
        }
    }
}

// The shelves use A = 10^(gain / 20): a setting of 6 dB moves the plateau by about 12 dB.
TEST (MasterEffectsTest, ShelvesMoveTheirPlateauByTwiceTheSetting)
{
    struct Case { const char* id; float setting; double hz; double expectedDb; };
    const Case cases[] { { "EQ_LOW", 6.0f, 40.0, 12.0 },     { "EQ_LOW", -6.0f, 40.0, -12.0 },
                         { "EQ_LOW", 6.0f, 12000.0, 0.0 },   { "EQ_HIGH", 6.0f, 16000.0, 12.0 },
                         { "EQ_HIGH", -6.0f, 16000.0, -12.0 }, { "EQ_HIGH", 6.0f, 40.0, 0.0 },
                         { "EQ_LOW", 0.05f, 40.0, 0.0 } };
    for (const auto& c : cases)
    {
        MasterEffectsRig rig;
        rig.set (c.id, c.setting);
        constexpr float amplitude = 0.04f;
        auto audio = makeSine (c.hz, sampleRate, 44100, amplitude, 2);
        rig.process (audio);
        const auto measured = amplitudeAt (audio.getReadPointer (0) + 22050, 22050, c.hz, sampleRate);
        EXPECT_NEAR (toDecibels (measured / amplitude), c.expectedDb, 0.6) << c.id << " " << c.setting << " at " << c.hz;
    }
}

// Without a play head, or with a tempo of 0, the synced delay runs at 120 BPM; the longest delay
// is held one sample short of the line.
TEST (MasterEffectsTest, DelayRepeatsAfterItsTimeInSamples)
{
    struct Case { const char* name; bool sync; std::optional<double> bpm; float beatsOrSeconds; int expected; };
    const Case cases[] { { "8 beats at 60 BPM", true, 60.0, 8.0f, 191999 },
                         { "1 beat at 120 BPM", true, 120.0, 1.0f, 22050 },
                         { "tempo 0", true, 0.0, 1.0f, 22050 },
                         { "host without tempo", true, std::nullopt, 0.5f, 11025 },
                         { "free 0.3 s", false, 90.0, 0.3f, 13230 } };
    for (const auto& c : cases)
    {
        MasterEffectsRig rig;
        rig.set ("DELAY_MIX", 0.5f);
        rig.set ("DELAY_FEEDBACK", 0.0f);
        rig.set ("DELAY_SYNC", c.sync ? 1.0f : 0.0f);
        rig.set (c.sync ? "DELAY_DIVISION" : "DELAY_TIME", c.beatsOrSeconds);

        auto audio = impulse (2, c.expected + 2048, 0.5f);
        rig.process (audio, timingAt (c.bpm));
        const auto* out = audio.getReadPointer (0);
        const auto echo = (int) (std::max_element (out + 1, out + audio.getNumSamples(),
                                                   [] (float a, float b) { return std::abs (a) < std::abs (b); })
                                 - out);
        EXPECT_EQ (echo, c.expected) << c.name;
        EXPECT_NEAR (out[echo], 0.25f, 0.01f) << c.name;
        EXPECT_FLOAT_EQ (out[0], 0.5f) << c.name;
    }
}

// The space macro scales the delay's mix: nothing at the bottom, double at the top.
TEST (MasterEffectsTest, SpaceMacroScalesTheDelayMix)
{
    struct Case { float space, delayMix, echoGain; };
    const Case cases[] { { 0.0f, 1.0f, 0.0f }, { 0.5f, 0.5f, 0.5f }, { 1.0f, 0.5f, 1.0f }, { 1.0f, 1.0f, 1.0f } };
    for (const auto& c : cases)
    {
        MasterEffectsRig rig;
        rig.space = c.space;
        rig.set ("DELAY_MIX", c.delayMix);
        rig.set ("DELAY_FEEDBACK", 0.0f);
        rig.set ("DELAY_TIME", 0.1f);
        auto audio = impulse (2, 8192, 0.25f);
        rig.process (audio);
        EXPECT_NEAR (audio.getSample (0, 4410), 0.25f * c.echoGain, 1.0e-3f) << "space " << c.space;
    }
}

// Side signal below about 120 Hz is taken out at every width; above it the width scales the side.
TEST (MasterEffectsTest, WidthKeepsTheBassMono)
{
    for (const auto width : { 0.0f, 0.5f, 1.0f, 2.0f })
        for (const auto hz : { 20.0, 2000.0 })
        {
            MasterEffectsRig rig;
            rig.set ("STEREO_WIDTH", width);
            constexpr float amplitude = 0.1f;
            auto audio = makeSine (hz, sampleRate, 44100, amplitude, 2);
            audio.applyGain (1, 0, audio.getNumSamples(), -1.0f);
            rig.process (audio);

            juce::AudioBuffer<float> side (1, 22050);
            for (int t = 0; t < 22050; ++t)
                side.setSample (0, t, 0.5f * (audio.getSample (0, 22050 + t) - audio.getSample (1, 22050 + t)));
            const auto ratio = amplitudeAt (side.getReadPointer (0), 22050, hz, sampleRate) / amplitude;
            if (hz < 120.0)
                EXPECT_LE (ratio, 0.17 * width + 1.0e-4) << "width " << width;
            else
                EXPECT_NEAR (ratio, width, 0.02 * width + 1.0e-4) << "width " << width;
        }
}

// On a mono output the reverb hears and returns the sum of both sides: the dry signal is kept once
// at its dry level, and the wet signal is the stereo reverb's mid.
TEST (MasterEffectsTest, MonoReverbAddsItsDrySignalOnce)
{
    MasterEffectsRig mono (1), stereo (2);
    for (auto* rig : { &mono, &stereo })
    {
        rig->set ("REVERB_MIX", 1.0f);
        rig->set ("REVERB_SIZE", 0.6f);
    }
    auto monoAudio = impulse (1, 44100, 0.5f);
    auto stereoAudio = impulse (2, 44100, 0.5f);
    mono.process (monoAudio);
    stereo.process (stereoAudio);

    EXPECT_FLOAT_EQ (monoAudio.getSample (0, 0), 0.25f);
    double largestDifference = 0.0;
    for (int t = 0; t < 44100; ++t)
        largestDifference = std::max (largestDifference,
                                      (double) std::abs (monoAudio.getSample (0, t)
                                                         - 0.5f * (stereoAudio.getSample (0, t) + stereoAudio.getSample (1, t))));
    EXPECT_LT (largestDifference, 1.0e-5);
    EXPECT_GT (rmsOf (monoAudio, 0, 4410, 22050), 1.0e-3);
}

namespace
{
    struct Extreme
    {
        const char* name;
        int numChannels;
        float macros;
        std::vector<std::pair<const char*, float>> settings;
        float tailFall; // largest peak of the tail's 30th second, relative to its first
    };

    const std::vector<std::pair<const char*, float>> everyStageAtMaximum {
        { "GATE_ON", 1.0f }, { "GATE_STEP_2", 0.0f }, { "GATE_STEP_3", 1.0f }, { "DRIVE", 1.0f }, { "BODY", 1.0f },
        { "PIANO_RESONANCE", 1.0f }, { "LESLIE", 2.0f }, { "CHORUS_RATE", 5.0f }, { "CHORUS_DEPTH", 1.0f },
        { "CHORUS_MIX", 1.0f }, { "DELAY_MIX", 1.0f }, { "DELAY_FEEDBACK", 0.9f }, { "DELAY_TIME", 1.0f },
        { "EQ_LOW", 12.0f }, { "EQ_HIGH", 12.0f }, { "REVERB_SIZE", 1.0f }, { "REVERB_MIX", 1.0f },
        { "REVERB_SHIMMER", 1.0f }, { "COMP_AMOUNT", 1.0f }, { "STEREO_WIDTH", 2.0f }
    };

    std::vector<std::pair<const char*, float>> withSetting (std::vector<std::pair<const char*, float>> settings,
                                                             const char* id, float value)
    {
        settings.emplace_back (id, value);
        return settings;
    }

    juce::AudioBuffer<float> noiseBurst (int numChannels, int numSamples, float amplitude)
    {
        juce::Random random (42);
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int channel = 0; channel < numChannels; ++channel)
            for (int t = 0; t < numSamples; ++t)
                buffer.setSample (channel, t, amplitude * (2.0f * random.nextFloat() - 1.0f));
        return buffer;
    }

    bool allFiniteAndNormal (const juce::AudioBuffer<float>& audio)
    {
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            for (int t = 0; t < audio.getNumSamples(); ++t)
            {
                const auto x = audio.getSample (channel, t);
                if (! std::isfinite (x) || std::fpclassify (x) == FP_SUBNORMAL)
                    return false;
            }
        return true;
    }
}

// An overloading burst through every stage at its extremes: the output stays finite, normal and
// within the limiter, and every tail dies away; the delay's repeats and the shimmer only slow it.
TEST (MasterEffectsTest, ExtremeSettingsStayFiniteAndTheirTailsDie)
{
    const Extreme extremes[] {
        // The 8:1 compressor flattens the fall of repeats fed back at 0.9 to a few dB.
        { "every stage at maximum", 2, 1.0f, everyStageAtMaximum, 0.5f },
        { "every stage at maximum, no repeats", 2, 1.0f, withSetting (everyStageAtMaximum, "DELAY_FEEDBACK", 0.0f), 0.02f },
        { "every stage at maximum, mono", 1, 1.0f, withSetting (everyStageAtMaximum, "DELAY_FEEDBACK", 0.0f), 0.02f },
        { "maximum without shimmer or repeats", 2, 1.0f,
          withSetting (withSetting (everyStageAtMaximum, "DELAY_FEEDBACK", 0.0f), "REVERB_SHIMMER", 0.0f), 1.0e-4f },
        { "every stage at minimum", 2, 0.0f,
          { { "EQ_LOW", -12.0f }, { "EQ_HIGH", -12.0f }, { "STEREO_WIDTH", 0.0f }, { "DELAY_TIME", 0.01f },
            { "CHORUS_RATE", 0.1f } }, 1.0e-6f },
    };
    for (const auto& extreme : extremes)
    {
        MasterEffectsRig rig (extreme.numChannels);
        rig.setMacros (extreme.macros);
        for (const auto& [id, value] : extreme.settings)
            rig.set (id, value);

        auto burst = noiseBurst (extreme.numChannels, 44100, 4.0f);
        rig.process (burst);
        juce::AudioBuffer<float> tail (extreme.numChannels, 30 * 44100);
        tail.clear();
        rig.process (tail);

        EXPECT_TRUE (allFiniteAndNormal (burst) && allFiniteAndNormal (tail)) << extreme.name;
        EXPECT_LE (peakOf (burst), 1.0f) << extreme.name;
        EXPECT_LE (peakOf (tail), 1.0f) << extreme.name;
        EXPECT_LE (peakOf (tail, tail.getNumSamples() - 44100), extreme.tailFall * peakOf (tail, 0, 44100))
            << extreme.name;
    }
}

// The editor's reset request clears every stage that still holds earlier sound.
TEST (MasterEffectsTest, ResetSilencesEveryTail)
{
    MasterEffectsRig rig;
    for (const auto& [id, value] : withSetting (everyStageAtMaximum, "GATE_ON", 0.0f))
        rig.set (id, value);
    auto burst = noiseBurst (2, 22050, 1.0f);
    rig.process (burst);

    rig.effects.reset();
    juce::AudioBuffer<float> after (2, 4096);
    after.clear();
    rig.process (after);
    EXPECT_EQ (peakOf (after), 0.0f);
}

// Every stage on, as the benchmark runs them: a fixed burst and its tail come out as recorded from
// the chain before its units were reworked for speed. What the chain computes must not move.
TEST (MasterEffectsTest, EveryStageOnRendersAsRecorded)
{
    MasterEffectsRig rig;
    for (const auto& [id, value] : shared_fixtures::everyEffectStageOn())
        rig.set (id, value);

    // The burst's tail in the last second is mostly its first echo a beat later.
    auto audio = noiseBurst (2, 66150, 0.3f);
    for (int channel = 0; channel < 2; ++channel)
        audio.clear (channel, 22050, 44100);
    rig.process (audio);

    struct Recorded { int index; float left, right; };
    const Recorded recorded[] {
        { 100, 0.0245759189f, 0.147170365f },     { 1000, 0.0271263104f, 0.0639065802f },
        { 5000, 0.00377811678f, -0.00971833803f }, { 12000, 0.233623892f, 0.293842465f },
        { 20000, 0.112444632f, 0.125710264f },    { 22049, 0.256063104f, 0.0953577459f },
        { 22100, 0.270564884f, 0.233032495f },    { 25000, 0.199112162f, 0.358092666f },
        { 30000, 0.279334217f, 0.27017197f },     { 40000, 0.350303262f, 0.34264949f },
        { 50000, 0.391938776f, 0.361371309f },    { 60000, 0.335403353f, 0.376476854f },
        { 66149, 0.356635809f, 0.32535249f },
    };
    for (const auto& r : recorded)
    {
        EXPECT_NEAR (audio.getSample (0, r.index), r.left, 2.0e-5f) << r.index;
        EXPECT_NEAR (audio.getSample (1, r.index), r.right, 2.0e-5f) << r.index;
    }
}

// A chorus turned down to mix 0 fades out over its mix ramp and then leaves the signal untouched; turned
// up again it fades back in from the dry signal, without a jump.
TEST (MasterEffectsTest, ChorusAtMixZeroFadesOutThenPassesTheSignalUntouched)
{
    MasterEffectsRig rig;
    rig.set ("CHORUS_RATE", 3.0f);
    rig.set ("CHORUS_DEPTH", 1.0f);
    const auto blockSize = rig.blockSize;
    const auto blocksOf = [&] (double seconds) { return (int) std::ceil (seconds * sampleRate / blockSize); };
    const auto input = makeSine (330.0, sampleRate, blockSize, 0.5f, 2);

    // The largest difference from the input over each of the next blocks at the given mix.
    const auto run = [&] (float mix, int blocks)
    {
        rig.set ("CHORUS_MIX", mix);
        std::vector<float> differences;
        for (int b = 0; b < blocks; ++b)
        {
            auto audio = input;
            rig.process (audio);
            float largest = 0.0f;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    largest = std::max (largest, std::abs (audio.getSample (channel, i) - input.getSample (channel, i)));
            differences.push_back (largest);
        }
        return differences;
    };

    run (0.6f, blocksOf (0.3));
    const auto off = run (0.0f, blocksOf (1.0));
    EXPECT_GT (off.front(), 0.01f) << "the chorus fades out rather than stopping at once";
    for (size_t b = (size_t) blocksOf (0.06); b < off.size(); ++b)
        ASSERT_EQ (off[b], 0.0f) << "block " << b;

    const auto on = run (0.6f, blocksOf (0.3));
    EXPECT_GT (on.back(), 0.1f);
    EXPECT_LT (on.front(), 0.5f * on.back()) << "the chorus fades back in from the dry signal";
}
