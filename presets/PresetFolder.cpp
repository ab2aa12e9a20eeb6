#include "presets/PresetFolder.h"
#include "platform/FileKind.h"

#include <algorithm>

namespace
{
    constexpr int extensionLength = 4;
    constexpr const char* otherExtensionCases[] { ".xmL", ".xMl", ".xML", ".Xml", ".XmL", ".XMl", ".XML" };

    bool precedes (const juce::File& a, const juce::File& b)
    {
        const auto byLetters = a.getFileName().compareIgnoreCase (b.getFileName());
        return byLetters != 0 ? byLetters < 0 : a.getFileName() < b.getFileName();
    }
}

PresetFolder::PresetFolder (juce::File folderToUse) : folder (std::move (folderToUse)) {}

std::optional<juce::File> PresetFolder::fileFor (const juce::String& name) const
{
    if (name.isEmpty() || name.startsWithChar ('.'))
        return {};

    // The path resolves "..", "/" and "//"; whatever it made of the name must still be exactly the
    // name plus the extension, directly inside the folder.
    const auto fileName = name + extension;
    const auto file = childNamed (fileName);
    if (file.getParentDirectory() != folder || file.getFileName() != fileName)
        return {};

    if (! file.existsAsFile())
        if (auto other = existingFileWithOtherExtensionCase (name))
            return other;
    return file;
}

std::optional<juce::File> PresetFolder::existingFileWithOtherExtensionCase (const juce::String& name) const
{
    for (const auto* variant : otherExtensionCases)
        if (const auto file = childNamed (name + variant); file.existsAsFile())
            return file;
    return {};
}

juce::File PresetFolder::childNamed (const juce::String& fileName) const
{
    // Not getChildFile: it takes a name starting with "~" for a home folder.
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + fileName);
}

juce::Array<juce::File> PresetFolder::files() const
{
    juce::Array<juce::File> found;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        if (! isPresetFile (file))
            continue;
        // Looked at without opening it: a FIFO under a preset's name would hold the open for ever.
        if (Platform::isRegularFileOrLinkToOne (file))
            found.add (file);
        else if (file.exists() || Platform::isSymbolicLink (file)) // not one that went since the listing
            juce::Logger::writeToLog ("Passed over " + file.getFullPathName() + ": not a regular file");
    }
    return found;
}

juce::StringArray PresetFolder::names() const
{
    auto found = files();
    std::sort (found.begin(), found.end(), precedes);

    juce::StringArray result;
    for (const auto& file : found)
        result.add (nameOf (file));
    return result;
}

bool PresetFolder::isPresetFile (const juce::File& file)
{
    // Hidden files are other programs' and our own writes in progress, never presets.
    const auto fileName = file.getFileName();
    return fileName.length() > extensionLength && fileName.endsWithIgnoreCase (extension) && ! fileName.startsWithChar ('.');
}

juce::String PresetFolder::nameOf (const juce::File& file)
{
    return file.getFileName().dropLastCharacters (extensionLength);
}
