#pragma once

#include "engine/sampler/SampleZone.h"

#include <juce_core/juce_core.h>

// The ten pad families a kit is built from: kick 36, side stick 37, snare 38, clap 39, closed hat 42,
// open hat 46, tom 47, crash 49, ride 51, and 60 for every other sound (unknown notes included).
int drumFamilyNote (int note);

// One drum sample on one key at every velocity.
SampleZone makeDrumZone (const juce::String& path, int note);

// Kits take their samples in the order of their full paths, letter case ignored, so that "Kick.wav"
// and "kick_2.wav" keep one order on every file system.
void sortSamplesByPath (juce::Array<juce::File>& files);
