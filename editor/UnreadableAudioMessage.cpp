#include "editor/UnreadableAudioMessage.h"

juce::String unreadableAudioMessage (const juce::File& file)
{
    return "Could not read " + file.getFileNameWithoutExtension() + " as audio";
}
