#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The RESYNTH element that carries the additive harmonic amplitudes in states and presets.
namespace HarmonicsXml
{
    static constexpr const char* tagName = "RESYNTH";

    // The resynthesis table never holds more harmonics than this; longer texts are cut.
    static constexpr int maxHarmonics = 64;

    // Appends RESYNTH when there are harmonics.
    void writeHarmonics (juce::XmlElement& parent, const std::vector<float>& harmonics);

    // The harmonics of the first RESYNTH child of an element (null or none gives an empty list).
    std::vector<float> readHarmonics (const juce::XmlElement* parent);
}
