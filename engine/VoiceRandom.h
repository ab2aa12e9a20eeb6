#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>

// The draws a voice makes from its random generator: r in [0, 1) and the bipolar 2r - 1.
inline float randomUnit (juce::Random& random) noexcept { return std::min (random.nextFloat(), 0.9999999f); }
inline float randomBipolar (juce::Random& random) noexcept { return 2.0f * randomUnit (random) - 1.0f; }
