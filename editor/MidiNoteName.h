#pragma once

#include <juce_core/juce_core.h>

// A MIDI note's name with its octave: 60 gives "C4", 0 gives "C-1".
juce::String midiNoteName (int note);
