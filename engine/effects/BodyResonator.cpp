/*
 * Gives a signal a resonant body colour with three feedback combs per channel. Each comb feeds a
 * one-pole low-passed copy of its delayed output back into its delay line. prepare must run before
 * process, because it sizes the buffers for the sample rate. The average of the combs is mixed
 * with a partly lowered dry signal.
 */
#include "engine/effects/BodyResonator.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
    constexpr std::array<double, BodyResonator::numCombs> combTimesSeconds { 0.0137, 0.0195, 0.0273 };
    constexpr std::array<double, 2> channelStretch { 1.0, 1.03 };
    constexpr int shortestComb = 4;
    constexpr float combDamping = 0.35f;
    constexpr float combFeedback = 0.72f;
    constexpr float wetScale = 0.22f;
    constexpr float silentAmount = 0.001f;
}

void BodyResonator::prepare (double sampleRate)
{
    for (size_t channel = 0; channel < channels.size(); ++channel)
        for (size_t i = 0; i < numCombs; ++i)
        {
            auto& comb = channels[channel][i];
            // At 48 kHz the left channel's first comb is round(0.0137 × 48000) = 658 samples, and
            // the right channel's is round(1.03 × 657.6) = 677.
            comb.length = (int) std::round (channelStretch[channel] * combTimesSeconds[i] * sampleRate);
            if (comb.length < 5)
                comb.length = shortestComb;
            // The buffer is a power of two of at least length + 4, so masking wraps indexes: 658 +
            // 4 needs 1024.
            comb.buffer.assign ((size_t) juce::nextPowerOfTwo (comb.length + 4), 0.0f);
            comb.mask = (int) comb.buffer.size() - 1;
        }
    reset();
}

void BodyResonator::reset()
{
    for (auto& combs : channels)
        for (auto& comb : combs)
        {
            std::fill (comb.buffer.begin(), comb.buffer.end(), 0.0f);
            comb.writePosition = 0;
            comb.lowpass = 0.0f;
        }
}

void BodyResonator::processChannel (CombSet& combs, float* samples, int numSamples, float k) noexcept
{
    const auto dryGain = 1.0f - 0.5f * k;
    for (int t = 0; t < numSamples; ++t)
    {
        const auto x = samples[t];
        float sum = 0.0f;
        for (auto& comb : combs)
        {
            // The read index lies length samples behind the write index, and the mask wraps it
            // below zero.
            const auto c = comb.buffer[(size_t) ((comb.writePosition - comb.length) & comb.mask)];
            // One-pole lowpass in the feedback path, so high frequencies die out faster than lows.
            comb.lowpass += (c - comb.lowpass) * combDamping;
            comb.buffer[(size_t) comb.writePosition] = combFeedback * comb.lowpass + x;
            comb.writePosition = (comb.writePosition + 1) & comb.mask;
            sum += c;
        }
        // At amount 1, k is 0.22: the comb average is scaled by 0.22 and the dry signal by 0.89.
        samples[t] = sum / (float) numCombs * k + x * dryGain;
    }
}

void BodyResonator::process (float* left, float* right, int numSamples)
{
    // Near-zero amounts return without touching the samples or the comb states.
    if (amount <= silentAmount)
        return;

    const auto k = wetScale * amount;
    processChannel (channels[0], left, numSamples, k);
    if (right != nullptr)
        processChannel (channels[1], right, numSamples, k);
}
