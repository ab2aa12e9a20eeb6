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

    // The random numbers every measurement's voices start from.
    void setRandomSeed (juce::int64 seed) noexcept { voiceSeed = seed; }
    juce::int64 getRandomSeed() const noexcept { return voiceSeed; }

private:
    VeskSynthesiser synth;
    juce::int64 voiceSeed = 1;
};
