#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Where presets go that a bulk job replaces: the sub-folder "Replaced" of the presets folder, which the
// library never lists (only files directly in the presets folder are presets). Nothing the user made
// is deleted; a file keeps its name, with a counter when that name is already taken there.
class ReplacedPresets
{
public:
    static constexpr const char* folderName = "Replaced";

    // The Replaced folder of a presets folder (it may not exist yet).
    static juce::File folderIn (const juce::File& presetsFolder);

    // Moves the file into the Replaced folder of its own folder; false when it could not be moved.
    static bool moveAside (const juce::File& presetFile) { return movedAside (presetFile).has_value(); }
    // The same move, giving where the file went.
    static std::optional<juce::File> movedAside (const juce::File& presetFile);
};
