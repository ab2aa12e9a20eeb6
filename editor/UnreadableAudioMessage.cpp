#include "editor/UnreadableAudioMessage.h"

juce::String unreadableAudioMessage (const juce::File& file)
{
    return "Could not read " + file.getFileNameWithoutExtension() + " as audio";
}

juce::String unreadableAudioNote (int fileCount)
{
    if (fileCount <= 0)
        return {};
    return " (" + juce::String (fileCount) + (fileCount == 1 ? " file" : " files") + " could not be read as audio)";
}
