#include "engine/effects/ShimmerReverb.h"
#include "support/Signals.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

using namespace testing_support;

namespace
{
    constexpr double sampleRate = 44100.0;

    struct Response
    {
        std::vector<float> left, right;
    };

    Response impulseResponse (ShimmerReverb& reverb, int numSamples, float mix, float impulse = 1.0f)
    {
        Response response { std::vector<float> ((size_t) numSamples, 0.0f), std::vector<float> ((size_t) numSamples, 0.0f) };
        response.left[0] = response.right[0] = impulse;
        for (int start = 0; start < numSamples; start += 512)
            reverb.process (response.left.data() + start, response.right.data() + start,
                            std::min (512, numSamples - start), mix, 1.0f);
        return response;
    }

    // Decay time from the backward-integrated energy of the low band (where the damping in the
    // loop does not shorten the tail), measured on the late fall from -25 to -45 dB, times three.
    double decayTimeSeconds (const std::vector<float>& wet)
    {
        std::vector<double> low (wet.size());
        double state = 0.0;
        const auto k = 1.0 - std::exp (-juce::MathConstants<double>::twoPi * 400.0 / sampleRate);
        for (size_t t = 0; t < wet.size(); ++t)
            low[t] = state += (wet[t] - state) * k;

        std::vector<double> energy (wet.size() + 1, 0.0);
        for (size_t t = wet.size(); t-- > 0;)
            energy[t] = energy[t + 1] + low[t] * low[t];

        const auto crossing = [&] (double db)
        {
            size_t t = 0;
            while (t < wet.size() && 10.0 * std::log10 (energy[t] / energy[0]) > db)
                ++t;
            return (double) t;
        };
        return 3.0 * (crossing (-45.0) - crossing (-25.0)) / sampleRate;
    }

    // Energy from 300 Hz to 2 kHz over 2^16 samples: what a 220 Hz tone gains on top of itself.
    double energyAbove300Hz (const float* samples)
    {
        constexpr int order = 16, size = 1 << order;
        std::vector<float> spectrum (2 * size, 0.0f);
        for (int t = 0; t < size; ++t)
            spectrum[(size_t) t] = samples[t] * 0.5f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * t / size));
        juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (spectrum.data());

        double energy = 0.0;
        for (auto bin = (int) (300.0 * size / sampleRate); bin <= (int) (2000.0 * size / sampleRate); ++bin)
            energy += (double) spectrum[(size_t) bin] * spectrum[(size_t) bin];
        return energy;
    }

    int onset (const std::vector<float>& wet)
    {
        for (size_t t = 1; t < wet.size(); ++t)
            if (std::abs (wet[t]) > 1.0e-6f)
                return (int) t;
        return -1;
    }
}

TEST (ShimmerReverbTest, HadamardIsItsOwnInverseAndKeepsEnergy)
{
    float unit[8] { 1.0f, 0, 0, 0, 0, 0, 0, 0 };
    hadamard8 (unit);
    for (auto v : unit)
        EXPECT_FLOAT_EQ (v, 1.0f / std::sqrt (8.0f));

    float values[8] { 0.3f, -1.0f, 2.0f, 0.0f, 0.5f, 0.25f, -0.75f, 1.5f };
    float copy[8];
    std::copy (values, values + 8, copy);
    hadamard8 (copy);
    const auto energy = [] (const float* v) { return std::inner_product (v, v + 8, v, 0.0f); };
    EXPECT_NEAR (energy (copy), energy (values), 1.0e-5f);
    hadamard8 (copy);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (copy[i], values[i], 1.0e-6f);
}

// Decay time 0.4 + 7 size^2 seconds; the tail starts after the pre-delay (40 ms at full size) and
// the shortest line (0.75 to 1.3 times 18.1 ms). The diffusers' own ringing (about a quarter of a
// second) lengthens the smallest room a little.
TEST (ShimmerReverbTest, DecayTimeAndPreDelayFollowTheSize)
{
    struct Case { float size; double decaySeconds; int onsetSamples; };
    const Case cases[] { { 0.0f, 0.4, 598 }, { 0.5f, 2.15, 882 + 818 }, { 1.0f, 7.4, 1764 + 1037 } };
    for (const auto& c : cases)
    {
        ShimmerReverb reverb;
        reverb.prepare (sampleRate);
        reverb.setSize (c.size, 0.45f);
        const auto response = impulseResponse (reverb, (int) (sampleRate * (1.0 + 2.0 * c.decaySeconds)), 1.0f);

        std::vector<float> wet (response.left.size());
        for (size_t t = 0; t < wet.size(); ++t)
            wet[t] = 0.5f * (response.left[t] + response.right[t]);
        wet[0] = 0.0f; // the dry impulse

        EXPECT_NEAR (decayTimeSeconds (wet), c.decaySeconds, 0.15 * c.decaySeconds) << "size " << c.size;
        EXPECT_NEAR (onset (wet), c.onsetSamples, 3) << "size " << c.size;
    }
}

// The dry signal falls to half as the mix reaches 1; on a mono channel it is kept once.
TEST (ShimmerReverbTest, MixKeepsHalfTheDrySignal)
{
    for (const auto mix : { 0.0f, 0.5f, 1.0f })
    {
        ShimmerReverb reverb;
        reverb.prepare (sampleRate);
        const auto stereo = impulseResponse (reverb, 256, mix);
        EXPECT_FLOAT_EQ (stereo.left[0], 1.0f - 0.5f * mix);
        EXPECT_FLOAT_EQ (stereo.right[0], 1.0f - 0.5f * mix);

        reverb.reset();
        std::vector<float> mono (256, 0.0f);
        mono[0] = 1.0f;
        reverb.process (mono.data(), mono.data(), 256, mix, 1.0f);
        EXPECT_FLOAT_EQ (mono[0], 1.0f - 0.5f * mix);
    }
}

// The shimmer feeds the tail back an octave up: a held tone gains partials above itself, which a
// plain reverb (a linear system) never adds.
TEST (ShimmerReverbTest, ShimmerAddsTheOctaveAbove)
{
    double above[2] {};
    for (const auto shimmer : { 0, 1 })
    {
        ShimmerReverb reverb;
        reverb.prepare (sampleRate);
        reverb.setSize (0.7f, 0.45f);
        reverb.setShimmerAmount (0.4f * (float) shimmer);
        auto tone = makeSine (220.0, sampleRate, 3 * (int) sampleRate, 0.3f, 2);
        for (int start = 0; start < tone.getNumSamples(); start += 512)
            reverb.process (tone.getWritePointer (0, start), tone.getWritePointer (1, start),
                            std::min (512, tone.getNumSamples() - start), 1.0f, 1.0f);
        above[shimmer] = energyAbove300Hz (tone.getReadPointer (0, (int) sampleRate));
    }
    EXPECT_GT (above[1], 10.0 * above[0]);
}
