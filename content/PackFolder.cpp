#include "content/PackFolder.h"

#include "engine/processor/AmbrelProcessor.h"

namespace PackFolder
{
    std::optional<juce::File> packFolderOf (const juce::File& file, const juce::File& instrumentsFolder)
    {
        if (! file.isAChildOf (instrumentsFolder))
            return {};

        auto pack = file;
        while (pack.getParentDirectory() != instrumentsFolder)
            pack = pack.getParentDirectory();
        return pack;
    }

    std::optional<juce::File> packFolderOf (const juce::File& file)
    {
        return packFolderOf (file, AmbrelProcessor::getInstrumentsFolder());
    }
}
