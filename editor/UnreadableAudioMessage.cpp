/*
 * Formats the user-facing wording for audio that failed to open, naming files by their names
 * without extensions. Each note for a count returns an empty string for zero or negative counts,
 * so callers can append it unconditionally.
 */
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

juce::String unreadableInstrumentMessage (const juce::File& instrument)
{
    return "Could not load " + instrument.getFileNameWithoutExtension() + ": its samples could not be read as audio";
}

juce::String droppedZonesNote (int zoneCount)
{
    if (zoneCount <= 0)
        return {};
    return "; " + juce::String (zoneCount)
         + (zoneCount == 1 ? " zone dropped: its sample could not be read as audio" : " zones dropped: their samples could not be read as audio");
}

juce::String skippedDrumFilesReason (int skipped, int notAudio)
{
    if (skipped <= 0)
        return {};
    // notAudio is clamped into 0..skipped and the rest counts as unmatched. Skipped 3 with
    // notAudio 2 gives ": 2 could not be read as audio, 1 matched no free pad"; skipped 2 with
    // notAudio 5 gives unreadable 2 and unmatched 0, so the reason is the all-unreadable wording.
    const auto unreadable = juce::jlimit (0, skipped, notAudio);
    const auto unmatched = skipped - unreadable;
    if (unmatched == 0)
        return ": could not be read as audio";
    if (unreadable == 0)
        return unmatched == 1 ? ": its name matched no free pad" : ": their names matched no free pad";
    return ": " + juce::String (unreadable) + " could not be read as audio, " + juce::String (unmatched) + " matched no free pad";
}
