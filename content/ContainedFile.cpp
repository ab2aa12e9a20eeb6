#include "content/ContainedFile.h"

#include "platform/FileKind.h"

#include <climits>
#include <cstdlib>

namespace
{
    // The path with every link, "." and ".." resolved by the system; empty when it does not exist.
    juce::String realPathOf (const juce::File& file)
    {
        char resolved[PATH_MAX];
        if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
            return {};
        return juce::String::fromUTF8 (resolved);
    }

    bool looksAbsolute (const juce::String& path)
    {
        // Written on another system, "C:\..." or "\\server\..." is absolute there; here it would be an
        // odd file name, which is no better.
        return juce::File::isAbsolutePath (path) || path.startsWithChar ('\\')
               || (path.length() >= 2 && juce::CharacterFunctions::isLetter (path[0]) && path[1] == ':');
    }
}

namespace ContainedFile
{
    std::optional<juce::File> resolve (const juce::File& root, const juce::File& base, const juce::String& relativePath)
    {
        if (relativePath.isEmpty() || looksAbsolute (relativePath))
            return {};

        const auto file = base.getChildFile (relativePath);
        if (! file.isAChildOf (root) || ! Platform::isRegularFile (file))
            return {};

        const auto realRoot = realPathOf (root);
        const auto realFile = realPathOf (file);
        if (realRoot.isEmpty() || ! realFile.startsWith (realRoot + juce::File::getSeparatorString()))
            return {};
        return file;
    }
}
