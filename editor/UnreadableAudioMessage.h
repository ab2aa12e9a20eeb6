#pragma once

#include <juce_core/juce_core.h>

// What a control that takes one audio file says when no reader opens it: "Could not read kick as audio".
juce::String unreadableAudioMessage (const juce::File& file);

// What an import of many files adds when some of them would not open: " (2 files could not be read as
// audio)"; nothing when every file opened.
juce::String unreadableAudioNote (int fileCount);
