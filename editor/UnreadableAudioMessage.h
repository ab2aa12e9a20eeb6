#pragma once

#include <juce_core/juce_core.h>

// What a control that takes one audio file says when no reader opens it: "Could not read kick as audio".
juce::String unreadableAudioMessage (const juce::File& file);

// What an import of many files adds when some of them would not open: " (2 files could not be read as
// audio)"; nothing when every file opened.
juce::String unreadableAudioNote (int fileCount);

// What loading an instrument says when none of its samples opened: "Could not load Bass: its samples
// could not be read as audio".
juce::String unreadableInstrumentMessage (const juce::File& instrument);

// What a load that kept some zones adds after their count for those it dropped: "; 2 zones dropped:
// their samples could not be read as audio"; nothing when none was dropped.
juce::String droppedZonesNote (int zoneCount);

// Why a kit import passed files over, after their count: ": could not be read as audio", ": its name
// matched no free pad", ": 2 could not be read as audio, 1 matched no free pad"; nothing when none was.
juce::String skippedDrumFilesReason (int skipped, int notAudio);
