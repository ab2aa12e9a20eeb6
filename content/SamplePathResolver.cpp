#include "content/SamplePathResolver.h"

#include "platform/FileKind.h"

namespace
{
    juce::String withSlashes (const juce::String& path) { return path.replaceCharacter ('\\', '/'); }

    bool isAbsolute (const juce::String& path) { return path.startsWithChar ('/'); }

    // Not File::getChildFile: it takes an element beginning with "~" for the home folder and resolves
    // ".." before the elements are known to exist.
    juce::File childOf (const juce::File& parent, const juce::String& name)
    {
        return juce::File (parent.getFullPathName().trimCharactersAtEnd ("/") + "/" + name);
    }
}

SamplePathResolver::SamplePathResolver (juce::File folder, std::optional<juce::File> pack)
    : instrumentFolder (std::move (folder)), packFolder (std::move (pack))
{
}

std::optional<juce::File> SamplePathResolver::resolve (const juce::String& folder, const juce::String& path) const
{
    const auto samplePath = withSlashes (path);
    const auto folderPath = withSlashes (folder);
    auto fullPath = isAbsolute (samplePath) || folderPath.isEmpty() ? samplePath : folderPath + "/" + samplePath;

    // Inside a pack the walk starts at the pack folder, so that no folder between it and the
    // instrument can be a link leading out.
    auto start = instrumentFolder;
    if (packFolder && ! isAbsolute (fullPath))
    {
        fullPath = instrumentFolder.getRelativePathFrom (*packFolder) + "/" + fullPath;
        start = *packFolder;
    }

    if (packFolder && ! Platform::isPlainFolder (*packFolder))
        return {};

    juce::StringArray elements;
    elements.addTokens (fullPath, "/", {});
    elements.removeEmptyStrings();
    elements.removeString (".");
    if (elements.isEmpty())
        return {};

    auto current = isAbsolute (fullPath) ? juce::File ("/") : start;
    for (int i = 0; i < elements.size(); ++i)
    {
        if (elements[i] == "..")
        {
            current = current.getParentDirectory();
            continue;
        }
        const auto child = findChild (current, elements[i], i == elements.size() - 1);
        if (! child)
            return {};
        current = *child;
    }

    if (! isAcceptedFile (current) || (packFolder && ! current.isAChildOf (*packFolder)))
        return {};
    return current;
}

std::optional<juce::File> SamplePathResolver::findChild (const juce::File& parent, const juce::String& name, bool last) const
{
    const auto accepted = [this, last] (const juce::File& file) { return last ? isAcceptedFile (file) : isAcceptedFolder (file); };

    if (const auto asWritten = childOf (parent, name); accepted (asWritten))
        return asWritten;
    if (! isAcceptedFolder (parent))
        return {};

    std::optional<juce::File> match;
    for (const auto& entry : juce::RangedDirectoryIterator (parent, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto file = entry.getFile();
        if (file.getFileName().equalsIgnoreCase (name) && accepted (file) && (! match || file < *match))
            match = file;
    }
    return match;
}

bool SamplePathResolver::isAcceptedFolder (const juce::File& file) const
{
    return packFolder ? Platform::isPlainFolder (file) : file.isDirectory();
}

bool SamplePathResolver::isAcceptedFile (const juce::File& file) const
{
    return packFolder ? Platform::isRegularFile (file) : Platform::isRegularFileOrLinkToOne (file);
}
