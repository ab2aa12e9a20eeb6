#include "presets/ReplacedPresets.h"

namespace
{
    // Not getChildFile: it reads a name starting with "~" as the home folder.
    juce::File childNamed (const juce::File& folder, const juce::String& fileName)
    {
        return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
    }
}

juce::File ReplacedPresets::folderIn (const juce::File& presetsFolder)
{
    return childNamed (presetsFolder, folderName);
}

std::optional<juce::File> ReplacedPresets::movedAside (const juce::File& presetFile)
{
    const auto replaced = folderIn (presetFile.getParentDirectory());
    if (! replaced.isDirectory() && ! replaced.createDirectory())
        return {};

    const auto base = presetFile.getFileNameWithoutExtension();
    const auto extension = presetFile.getFileExtension();
    auto target = childNamed (replaced, presetFile.getFileName());
    for (int counter = 2; target.exists(); ++counter)
        target = childNamed (replaced, base + " (" + juce::String (counter) + ")" + extension);
    if (! presetFile.moveFileTo (target))
        return {};
    return target;
}
