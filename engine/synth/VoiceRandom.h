#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>

// The draws a voice makes from its random generator: r in [0, 1) and the bipolar 2r - 1.
inline float randomUnit (juce::Random& random) noexcept { return std::min (random.nextFloat(), 0.9999999f); }
inline float randomBipolar (juce::Random& random) noexcept { return 2.0f * randomUnit (random) - 1.0f; }

// Moves the generator on as if count numbers had been drawn, in a handful of steps however large count
// is. Each draw maps the generator's 48-bit seed s to (a s + c) mod 2^48; count draws compose to one
// such map, built here by repeated squaring.
inline void skipRandomDraws (juce::Random& random, int count) noexcept
{
    if (count <= 0)
        return;
    std::uint64_t a = 0x5deece66dULL, c = 11, totalA = 1, totalC = 0;
    for (auto n = (unsigned int) count; n != 0; n >>= 1)
    {
        if ((n & 1) != 0)
        {
            totalA *= a;
            totalC = totalC * a + c;
        }
        c = c * a + c;
        a *= a;
    }
    random.setSeed ((juce::int64) ((totalA * (std::uint64_t) random.getSeed() + totalC) & 0xffffffffffffULL));
}
