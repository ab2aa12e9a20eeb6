/*
 * Reads what the preset list shows from a parsed preset root without touching the parameter tree:
 * the engine mode from the first PARAM whose id is MODE, and the flags and source from the root's
 * metadata attributes.
 */
#include "presets/PresetInfo.h"
#include "engine/common/EngineTypes.h"
#include "presets/PresetMetadata.h"

#include <cmath>

namespace
{
    int modeOf (const juce::XmlElement& root)
    {
        for (const auto* param : root.getChildWithTagNameIterator ("PARAM"))
        {
            if (param->getStringAttribute ("id") != "MODE")
                continue;

            const auto value = param->getDoubleAttribute ("value");
            // NaN or infinity reads as synth; other values are clamped to the mode range, then
            // rounded.
            if (! std::isfinite (value))
                return (int) EngineMode::Synth;
            return juce::roundToInt (juce::jlimit ((double) EngineMode::Synth, (double) EngineMode::Drum, value));
        }
        return (int) EngineMode::Synth;
    }
}

PresetInfo PresetInfo::fromXml (const juce::XmlElement& root)
{
    PresetInfo info;
    info.mode = modeOf (root);
    info.favourite = root.getIntAttribute (PresetMetadata::favourite) == 1;
    info.isProtected = root.getIntAttribute (PresetMetadata::isProtected) == 1;
    // A file without the attribute counts as distributable; every other flag needs an explicit 1.
    info.distributable = root.getIntAttribute (PresetMetadata::distributable, 1) == 1;
    info.generated = root.getIntAttribute (PresetMetadata::generated) == 1;
    info.source = root.getStringAttribute (PresetMetadata::source);
    return info;
}
