#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Downloaded packs are untrusted: whatever a pack's files name may only be read inside the pack's
// own folder, the first folder under the Instruments folder.
namespace PackFolder
{
    // The pack folder that holds the file: the first path element below the Instruments folder (for a
    // file lying directly in the Instruments folder, the file itself, which holds nothing). Nothing
    // when the file is not inside the Instruments folder, e.g. one the user picked by hand.
    std::optional<juce::File> packFolderOf (const juce::File& file, const juce::File& instrumentsFolder);

    // The same against AmbrelProcessor::getInstrumentsFolder.
    std::optional<juce::File> packFolderOf (const juce::File& file);
}
