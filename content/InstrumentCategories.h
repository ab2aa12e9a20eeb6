#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// Which presets an SFZ instrument becomes, decided by keywords in its path, and the mix each kind
// of instrument gets.
namespace InstrumentCategories
{
    // The nine values that differ between categories (plain parameter values).
    struct Mix
    {
        float reverbMix, reverbSize, stereoWidth, eqLow, eqHigh, compAmount, release, gain, chorusMix;
    };

    struct PlannedPreset
    {
        juce::String name;
        Mix mix;
    };

    // The presets the file becomes (none for a file that is passed over). lowerPath is the file's
    // path below its root in lower case, starting with a separator; stem is its name without extension.
    std::vector<PlannedPreset> presetsFor (const juce::String& lowerPath, const juce::String& stem,
                                           const juce::String& cleanName);
}
