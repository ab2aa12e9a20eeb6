#pragma once

#include "presets/PresetFolder.h"

#include <juce_core/juce_core.h>

// Names the Sampler presets that a library import saves, one per folder of samples.
namespace LibraryPresetName
{
    // The parent folder's name, " - " and the folder's name without a leading repeat of the parent's
    // name: Strings/Strings - Violins gives "Strings - Violins", Strings/Strings_Cello "Strings - Cello".
    // Just the folder's name when the parent has none (the root folder).
    juce::String forFolder (const juce::File& folder);

    // The name, or the name with " (2)", " (3)", ... while it was used in this run or a preset file of
    // that name exists: an import never writes over a preset another import saved. Empty when the
    // preset folder refuses the name (it would not be a file directly inside it).
    juce::String unused (const juce::String& name, const juce::StringArray& usedInRun, const PresetFolder& presets);
}
