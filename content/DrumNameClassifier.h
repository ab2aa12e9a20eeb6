#pragma once

#include <juce_core/juce_core.h>

// General MIDI drum notes from the words of a sample's or instrument's name, and from the folders that
// hold a sample file. Both answer -1 when no word decides. Every test is a plain substring test on the
// lower-cased text, so "rim" also matches inside "Trim": kits name their sounds in any fashion, and a
// loose test maps more of them than a word match would.
int drumNoteFromName (const juce::String& name);

// The folder holding the file and the one above it are tested first, then words of the file name
// refine the answer (open, pedal or closed inside a hi-hat folder; ride, china or crash among cymbals).
int drumNoteFromPath (const juce::String& path);
