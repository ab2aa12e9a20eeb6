#pragma once

#include <juce_core/juce_core.h>

// What the vibe words of a generator run ask for: scales of the slider factors, offsets and chances
// of extra layers, and values to force. Built once per run from the free text.
struct VibeModifiers
{
    float brightnessScale = 1.0f;
    float characterScale = 1.0f;
    float spaceScale = 1.0f;
    float detuneScale = 1.0f;
    float movementScale = 1.0f;
    float widthScale = 1.0f;
    float softnessScale = 1.0f;
    float subOffset = 0.0f;
    float resonanceOffset = 0.0f;
    float fmChance = 0.0f;
    float syncChance = 0.0f;
    float wavetableChance = 0.0f;
    float octaveChance = 0.0f;
    float chorusChance = 0.0f;
    float bodyChance = 0.0f;
    float velocityBoost = 0.0f;
    // Negative: nothing forced.
    int forcedWaveform = -1;
    int forcedFilterModel = -1;

    // Each word of the vibe table counts when it occurs anywhere in the lower-cased text ("dig" also
    // matches "digital"); the rows apply in table order, a later assignment replacing an earlier one
    // while scales and offsets accumulate.
    static VibeModifiers fromWords (const juce::String& vibeText);
};
