#include "engine/synth/VoiceRandom.h"

#include <gtest/gtest.h>

// Skipping draws must leave the generator exactly where drawing them would, or a voice whose noise is
// silent would play different random numbers from then on.
TEST (VoiceRandom, SkippingDrawsMatchesDrawingThem)
{
    for (const juce::int64 seed : { (juce::int64) 0, (juce::int64) 1234, (juce::int64) -987654321, (juce::int64) 0x7fffffffffffffff })
    {
        for (const int count : { 0, 1, 2, 3, 7, 64, 2047, 2048 })
        {
            juce::Random drawn (seed), skipped (seed);
            for (int i = 0; i < count; ++i)
                drawn.nextFloat();
            skipRandomDraws (skipped, count);
            EXPECT_EQ (skipped.nextInt(), drawn.nextInt()) << "seed " << seed << ", " << count << " draws";
        }
    }
}
