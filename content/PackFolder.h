#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Downloaded packs are untrusted: whatever a pack's files name may only be read inside the pack's
// own folder, the first folder under the Instruments folder.
namespace PackFolder
{
    // The pack folder that holds the file: the first path element below the Instruments folder. A
    // file lying directly in the Instruments folder has the Instruments folder itself, so that it
    // reaches the samples beside it. Nothing when the file is not inside the Instruments folder, e.g.
    // one the user picked by hand.
    std::optional<juce::File> packFolderOf (const juce::File& file, const juce::File& instrumentsFolder);

    // The same against AmbrelProcessor::getInstrumentsFolder, and against the folder it leads to when
    // it is a symbolic link.
    std::optional<juce::File> packFolderOf (const juce::File& file);

    // The user may make the Instruments folder a symbolic link to a folder elsewhere: a file reached
    // through it is given under the link's target, where no link lies between the file and its pack
    // folder. Any other file comes back as it is.
    juce::File throughInstrumentsLink (const juce::File& file);
}
