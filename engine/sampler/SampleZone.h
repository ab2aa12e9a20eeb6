#pragma once

#include <juce_core/juce_core.h>

// One sample mapped to a key and velocity range; held by value in zone lists and stored as a ZONE element.
struct SampleZone
{
    juce::String filePath;
    juce::String name;
    int rootNote = 60;
    int loKey = 0, hiKey = 127;
    int loVel = 1, hiVel = 127;
    bool normalize = true;
    bool release = false;
    float gain = 1.0f;
    int seqLen = 1, seqPos = 1;
    int loopMode = 0;
    int loopStart = 0, loopEnd = 0;
    float pan = 0.0f;
    int tune = 0;
    int offset = 0;
    int xfinLo = 0, xfinHi = 0, xfoutLo = 0, xfoutHi = 0;
    int sourceChannel = -1;
};

// A zone's display name: the file name without folder and extension, by the same rule as juce::File,
// so a zone read from a state is named as the zone list names the file it adds.
juce::String zoneNameFromPath (const juce::String& filePath);
