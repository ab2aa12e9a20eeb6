/*
 * Checks BodyResonator's comb filters: a full-amount impulse response, the bypass at a negligible
 * amount, and the lowest comb length at a tiny sample rate. Each test prepares the resonator, sets
 * the amount and calls process directly on plain float buffers.
 */
#include "engine/effects/BodyResonator.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    constexpr double sampleRate = 44100.0;
}

// At full amount the dry part is 0.89 and each comb adds 0.22 / 3 of what it rang back; the right
// channel's combs are 3 % longer.
TEST (BodyResonatorTest, ImpulseComesBackFromEachCombScaled)
{
    BodyResonator body;
    body.prepare (sampleRate);
    body.setAmount (1.0f);
    std::vector<float> left (2048, 0.0f), right (2048, 0.0f);
    left[0] = right[0] = 1.0f;
    // One call covers 2048 samples, so even the longest comb's first return (1240) lands inside
    // the buffer.
    body.process (left.data(), right.data(), 2048);

    EXPECT_FLOAT_EQ (left[0], 0.89f);
    EXPECT_FLOAT_EQ (right[0], 0.89f);
    struct Case { const std::vector<float>& channel; int length; };
    for (const auto& c : { Case { left, 604 }, Case { left, 860 }, Case { left, 1204 }, Case { right, 622 },
                           Case { right, 886 }, Case { right, 1240 } })
    {
        // Each first echo lands exactly at its comb length. The right lengths are the left ones
        // times 1.03, rounded: 604 × 1.03 = 622.1 → 622, 860 × 1.03 = 885.8 → 886, 1204 × 1.03 =
        // 1240.1 → 1240.
        EXPECT_NEAR (c.channel[(size_t) c.length], 0.22f / 3.0f, 1.0e-6f) << c.length;
        // A zero one sample earlier shows that nothing reaches a comb's output before its full
        // length.
        EXPECT_EQ (c.channel[(size_t) c.length - 1], 0.0f) << c.length;
    }
}

TEST (BodyResonatorTest, NegligibleAmountOrMissingRightChannelIsLeftAlone)
{
    BodyResonator body;
    body.prepare (sampleRate);
    body.setAmount (0.001f);
    std::vector<float> left (1024, 0.5f);
    // A null right pointer is accepted, and at this amount the left samples come back bit for bit.
    body.process (left.data(), nullptr, 1024);
    EXPECT_EQ (left, std::vector<float> (1024, 0.5f));

    body.setAmount (0.5f);
    // The same left buffer is used again, now at 0.5, and it changes even with no right channel.
    body.process (left.data(), nullptr, 1024);
    EXPECT_NE (left, std::vector<float> (1024, 0.5f));
}

TEST (BodyResonatorTest, TinySampleRatesKeepCombsOfAtLeastFourSamples)
{
    BodyResonator body;
    body.prepare (200.0);
    // At 200 Hz the combs are held to a floor of four samples. The comb at (1, 2) comes out at
    // six.
    EXPECT_EQ (body.getCombLength (0, 0), 4);
    EXPECT_EQ (body.getCombLength (1, 2), 6);
}
