#include "engine/sampler/SampleZone.h"

juce::String zoneNameFromPath (const juce::String& filePath)
{
    // The rule of juce::File::getFileNameWithoutExtension, without building a File: a stored path may
    // be relative or come from another system, which a File would resolve against the working folder.
    const auto nameStart = filePath.lastIndexOfChar (juce::File::getSeparatorChar()) + 1;
    const auto dot = filePath.lastIndexOfChar ('.');
    return dot > nameStart ? filePath.substring (nameStart, dot) : filePath.substring (nameStart);
}
