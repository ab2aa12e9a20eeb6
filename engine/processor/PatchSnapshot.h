#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Everything a loudness measurement reads of the instrument at one moment, copied, so that the
// measurement can run later on another thread while the live parameters move on: the raw value of
// every parameter (in the order of the parameter IDs it was taken with), the smoothed macros and
// tempo the parameter push shapes them by, the resynthesis harmonics and the probe voices' seed.
struct PatchSnapshot
{
    std::vector<float> rawValues;
    float smoothedBright = 0.0f;
    float smoothedMotion = 0.0f;
    float smoothedPresence = 0.0f;
    double hostBpm = 0.0;
    std::vector<float> harmonics;
    juce::int64 voiceSeed = 1;
};
