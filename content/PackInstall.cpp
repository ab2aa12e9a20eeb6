/*
 * Binds the processor's pack queries to its Instruments folder, with the download's default tools
 * and limits.
 */
#include "engine/processor/AmbrelProcessor.h"

#include "content/PackDownload.h"

bool AmbrelProcessor::isPackInstalled (const juce::String& folderName)
{
    return PackDownload::isPackInstalled (getInstrumentsFolder(), folderName);
}

juce::String AmbrelProcessor::downloadPack (const juce::String& address, const juce::String& folderName, bool drumKit,
                                            const std::atomic<bool>* stopRequested)
{
    return PackDownload::downloadPack (getInstrumentsFolder(), address, folderName, drumKit, stopRequested);
}
