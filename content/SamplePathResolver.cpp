#include "content/SamplePathResolver.h"

#include "platform/FileKind.h"

namespace
{
    juce::String withSlashes (const juce::String& path) { return path.replaceCharacter ('\\', '/'); }

    bool isAbsolute (const juce::String& path) { return path.startsWithChar ('/'); }

    juce::StringArray elementsOf (const juce::String& path)
    {
        juce::StringArray elements;
        elements.addTokens (path, "/", {});
        elements.removeEmptyStrings();
        elements.removeString (".");
        return elements;
    }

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
    juce::File reached;
    const auto found = walk (folder, path, reached);
    if (! found || ! isAcceptedFile (*found) || (packFolder && ! found->isAChildOf (*packFolder)))
        return {};
    return found;
}

std::optional<juce::File> SamplePathResolver::deepestFolderOf (const juce::String& folder, const juce::String& path) const
{
    juce::File reached;
    walk (folder, path, reached);
    if (reached == juce::File() || (packFolder && reached != *packFolder && ! reached.isAChildOf (*packFolder)))
        return {};
    return reached;
}

// Follows the path element by element; reached is the last folder the walk stood in.
std::optional<juce::File> SamplePathResolver::walk (const juce::String& folder, const juce::String& path, juce::File& reached) const
{
    const auto samplePath = withSlashes (path);
    const auto folderPath = withSlashes (folder);
    const auto fullPath = isAbsolute (samplePath) || folderPath.isEmpty() ? samplePath : folderPath + "/" + samplePath;

    // Inside a pack the walk starts at the pack folder, so that no folder between it and the
    // instrument can be a link leading out.
    auto current = isAbsolute (fullPath) ? juce::File ("/") : instrumentFolder;
    juce::StringArray elements;
    if (packFolder)
    {
        const auto inside = elementsInsidePack (fullPath);
        if (! inside || ! Platform::isPlainFolder (*packFolder))
            return {};
        elements = *inside;
        current = *packFolder;
    }
    else
    {
        elements = elementsOf (fullPath);
    }
    if (elements.isEmpty())
        return {};

    for (int i = 0; i < elements.size(); ++i)
    {
        reached = current;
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
    return current;
}

// The path's elements below the pack folder, every ".." taken back by the name before it; nothing when
// the path is absolute or climbs out of the pack. Links are not followed inside a pack, so the names
// alone say where a path leads.
std::optional<juce::StringArray> SamplePathResolver::elementsInsidePack (const juce::String& path) const
{
    if (isAbsolute (path))
        return {};

    const auto pack = elementsOf (packFolder->getFullPathName());
    auto elements = pack;
    elements.addArray (elementsOf (instrumentFolder.getRelativePathFrom (*packFolder)));
    for (const auto& element : elementsOf (path))
    {
        if (element != "..")
            elements.add (element);
        else if (! elements.isEmpty())
            elements.remove (elements.size() - 1);
    }

    // Out and back in ("../Pack/a.wav") names the pack by its name again and stays inside.
    for (int i = 0; i < pack.size(); ++i)
        if (i >= elements.size() || elements[i] != pack[i])
            return {};
    elements.removeRange (0, pack.size());
    return elements;
}

std::optional<juce::File> SamplePathResolver::findChild (const juce::File& parent, const juce::String& name, bool last) const
{
    const auto accepted = [this, last] (const juce::File& file) { return last ? isAcceptedFile (file) : isAcceptedFolder (file); };

    // Once a folder is listed its listing answers; before that the name is tried as written, which is
    // all that an instrument spelled right needs.
    const auto key = parent.getFullPathName();
    if (listings.count (key) == 0)
    {
        if (const auto asWritten = childOf (parent, name); accepted (asWritten))
            return asWritten;
        if (! isAcceptedFolder (parent))
            return {};
    }

    const auto& listing = listingOf (parent);
    const auto candidates = listing.find (name.toLowerCase());
    if (candidates == listing.end())
        return {};

    std::optional<juce::File> match;
    for (const auto& file : candidates->second)
    {
        if (file.getFileName() == name && accepted (file))
            return file;
        if (accepted (file) && (! match || file < *match))
            match = file;
    }
    return match;
}

const SamplePathResolver::Listing& SamplePathResolver::listingOf (const juce::File& folder) const
{
    const auto key = folder.getFullPathName();
    if (const auto found = listings.find (key); found != listings.end())
        return found->second;

    auto& listing = listings[key];
    if (isAcceptedFolder (folder))
        for (const auto& name : Platform::childNames (folder))
            listing[name.toLowerCase()].push_back (childOf (folder, name));
    return listing;
}

bool SamplePathResolver::isAcceptedFolder (const juce::File& file) const
{
    return packFolder ? Platform::isPlainFolder (file) : file.isDirectory();
}

bool SamplePathResolver::isAcceptedFile (const juce::File& file) const
{
    return packFolder ? Platform::isRegularFile (file) : Platform::isRegularFileOrLinkToOne (file);
}
