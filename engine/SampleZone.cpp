/*
 * Turns a sample path into a zone name: the part after the last slash or backslash, with its final
 * extension removed.
 */
#include "engine/SampleZone.h"

juce::String zoneNameFromPath (const juce::String& filePath)
{
    const auto separator = juce::jmax (filePath.lastIndexOfChar ('/'), filePath.lastIndexOfChar ('\\'));
    const auto fileName = filePath.substring (separator + 1);
    const auto dot = fileName.lastIndexOfChar ('.');
    // A dot at index 0 keeps the whole name, so ".wav" stays ".wav"; "kits\\kick.01.wav" gives
    // "kick.01".
    return dot > 0 ? fileName.substring (0, dot) : fileName;
}
