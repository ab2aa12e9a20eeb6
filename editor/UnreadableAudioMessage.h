#pragma once

#include <juce_core/juce_core.h>

// What a control that takes one audio file says when no reader opens it: "Could not read kick as audio".
juce::String unreadableAudioMessage (const juce::File& file);
