#pragma once

#include "engine/synth/VeskSynthesiser.h"

#include <functional>

// Measures how loud the current synth patch plays, on a private four-voice synthesiser at a fixed
// 44100 Hz, and turns that into the GAIN that makes generated presets sound about equally loud.
class PresetGainProbe
{
public:
    static constexpr float minimumGain = 0.05f;
    static constexpr float maximumGain = 0.62f;

    PresetGainProbe();

    // pushSettings writes the current parameters into the probe's voices; compressorAmount is
    // COMP_AMOUNT, whose make-up gain the result compensates.
    float measure (const std::function<void (VeskSynthesiser&)>& pushSettings, float compressorAmount);

    // How loud the held chord plays, before any gain is derived from it: whether a patch can be heard.
    struct Level
    {
        double rms = 0.0;
        float peak = 0.0f;
    };
    Level measureLevel (const std::function<void (VeskSynthesiser&)>& pushSettings);

    // The random numbers every measurement's voices start from.
    void setRandomSeed (juce::int64 seed) noexcept { voiceSeed = seed; }
    juce::int64 getRandomSeed() const noexcept { return voiceSeed; }

private:
    VeskSynthesiser synth;
    juce::int64 voiceSeed = 1;
};
