/*
 * Finds the pack folder a file belongs to by climbing its path to the first element below the
 * Instruments folder. When the user has made that folder a symbolic link, it also resolves the
 * link.
 */
#include "content/PackFolder.h"

#include "engine/processor/AmbrelProcessor.h"
#include "platform/FileKind.h"

namespace
{
    // The Instruments folder, or the folder its link leads to when the user made it a link.
    juce::File followedInstrumentsFolder()
    {
        // Bounds the walk so that links pointing at each other cannot loop forever.
        constexpr int maxLinkHops = 40; // as the system's own limit on links in a path
        auto folder = AmbrelProcessor::getInstrumentsFolder();
        for (int hop = 0; hop < maxLinkHops && Platform::isSymbolicLink (folder); ++hop)
            folder = folder.getLinkedTarget();
        return folder;
    }
}

namespace PackFolder
{
    std::optional<juce::File> packFolderOf (const juce::File& file, const juce::File& instrumentsFolder)
    {
        if (! file.isAChildOf (instrumentsFolder))
            return {};
        if (file.getParentDirectory() == instrumentsFolder)
            return instrumentsFolder;

        auto pack = file;
        // For Instruments/Piano/Samples/a.wav the loop climbs past Samples and stops at Piano.
        while (pack.getParentDirectory() != instrumentsFolder)
            pack = pack.getParentDirectory();
        return pack;
    }

    std::optional<juce::File> packFolderOf (const juce::File& file)
    {
        if (auto pack = packFolderOf (file, AmbrelProcessor::getInstrumentsFolder()))
            return pack;
        return packFolderOf (file, followedInstrumentsFolder());
    }

    juce::File throughInstrumentsLink (const juce::File& file)
    {
        const auto instruments = AmbrelProcessor::getInstrumentsFolder();
        if (! file.isAChildOf (instruments) || ! Platform::isSymbolicLink (instruments))
            return file;
        // With Instruments linked to /mnt/sounds, Instruments/Piano/a.sfz becomes
        // /mnt/sounds/Piano/a.sfz.
        return followedInstrumentsFolder().getChildFile (file.getRelativePathFrom (instruments));
    }
}
