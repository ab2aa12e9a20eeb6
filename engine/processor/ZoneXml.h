#pragma once

#include <juce_core/juce_core.h>

#include "engine/sampler/SampleZone.h"

#include <vector>

// The SAMPLER_ZONES element that carries the zone list in states and presets.
namespace ZoneXml
{
    static constexpr const char* tagName = "SAMPLER_ZONES";

    // More zones than any instrument needs; a state that claims more is cut here.
    static constexpr int maxZones = 4096;

    // Appends SAMPLER_ZONES with one ZONE per zone, writing optional attributes only when they matter.
    void writeZones (juce::XmlElement& parent, const std::vector<SampleZone>& zones);

    // Reads the ZONE children of a SAMPLER_ZONES element (null gives none), clamped to their ranges. A
    // sample that was in the data folder is looked for where the data folder is now.
    std::vector<SampleZone> readZones (const juce::XmlElement* samplerZones);

    // Among a preset's SAMPLER_ZONES children, the one with the most children (the first on a tie).
    const juce::XmlElement* largestZoneList (const juce::XmlElement& root);
}
