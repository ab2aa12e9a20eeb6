#pragma once

#include <juce_core/juce_core.h>

// The draws of one generator run, all from one juce::Random seeded from the run's options. Every
// draw consumes exactly one number of the sequence, so the order of the draws decides the presets.
class GeneratorRandom
{
public:
    explicit GeneratorRandom (juce::int64 seed) : random (seed) {}

    float nextFloat() { return random.nextFloat(); }

    // low + one draw x (high - low).
    float randomFloat (float low, float high) { return low + random.nextFloat() * (high - low); }

    // low..high inclusive; low itself, without a draw, when the range is empty.
    int randomInt (int low, int high) { return low >= high ? low : low + random.nextInt (high - low + 1); }

    bool chance (float probability) { return probability > random.nextFloat(); }

    // Saw, Square or Triangle, evenly.
    int randomWaveOneToThree() { return 1 + random.nextInt (3); }

private:
    juce::Random random;
};
